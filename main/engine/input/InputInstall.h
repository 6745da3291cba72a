#ifndef KYRX_ENGINE_INPUTINSTALL_H
#define KYRX_ENGINE_INPUTINSTALL_H

/// Installs the input layer in the layers below it: the interactors the
/// windows put on their chains and the head tracker they read
/// (WindowInput), the picker that keeps the pickables' registrations and
/// the double-click detector a pick resets (Pickable::Picker), and the point
/// handle as the objects' edit handle (EditHandle). The program and the
/// tests call it once at their start.
void installInput();

#endif
