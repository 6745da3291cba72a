#ifndef KYRX_ENGINE_INPUTINSTALL_H
#define KYRX_ENGINE_INPUTINSTALL_H

/// Installs the input layer in the layers below it: the interactors the
/// windows put on their chains and the head tracker they read
/// (WindowInput). The program and the tests call it once at their start.
void installInput();

#endif
