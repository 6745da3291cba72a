#ifndef KYRX_ENGINE_INFOPANEL_H
#define KYRX_ENGINE_INFOPANEL_H

class Object;

/// Which objects the interface's information panel describes: the objects
/// whose lines were written into it since the scene last cleared it (a
/// click adds an object's lines to those already there). An object that
/// goes takes its lines with it, and only its own: the panel never
/// describes an object that is no longer in the scene, and goes on
/// describing the others.
class InfoPanel {
public:
    /// The object writes its lines into the panel (its own ShowInfo with
    /// the pick names), and the panel is noted to show them.
    static void explain(Object& object, unsigned* names, int count);
    /// The scene cleared the panel: it shows no object.
    static void infoCleared();
    /// The object is going (deleted, its scene cleared): a panel that shows
    /// it, or an object below it, is cleared through the scene and written
    /// again with the lines of the objects it showed that stay.
    static void objectGoing(const Object& object);
    /// The object no longer exists; the panel's note lets go of it.
    static void objectDestroyed(const Object& object);
};

#endif
