#ifndef KYRX_ENGINE_OBJECTSCENEXML_H
#define KYRX_ENGINE_OBJECTSCENEXML_H

#include "engine/model/Object.h"

#include <cstdio>
#include <string>
#include <vector>

/// The scene-file part of an object: reads the attributes and File children
/// every Object element may carry, and writes the object's element. It keeps
/// nothing of its own; everything it reads and writes is the object's.
class ObjectSceneXml {
public:
    explicit ObjectSceneXml(Object& object) : object(object) {}

    /// Reads the common attributes and the File children; answers the object.
    Object* read(Object::XmlNode node, const boost::filesystem::path& dir);
    /// Writes the object's element to the file.
    void write(std::FILE* file, const boost::filesystem::path& dir);
    /// Adds the object's element to parent: by the object's file name with
    /// the common attributes, or by its type with the attributes its type
    /// writes. One that cannot be written is kept for takeUnwritten() and
    /// answers false; an object on its way out adds nothing and answers true.
    bool writeElement(XmlElement& parent, const boost::filesystem::path& dir);
    /// The common attributes (and the File children), as the reader reads
    /// them back from a scene file in dir.
    void writeAttributes(XmlElement& element, const boost::filesystem::path& dir) const;
    /// Puts the object where the element's local_origin puts it, if it
    /// gives one: for a type whose own data place it after the common
    /// attributes are read, where the element (of a scene saved after the
    /// object was moved) says where it stands.
    void placeAtGivenOrigin(Object::XmlNode node);
    /// Writes local_origin, even at the origin, unless the element has it:
    /// for an object that its file or its own data would place elsewhere.
    void writeOrigin(XmlElement& element) const;
    /// Takes how the object is turned now as how it is turned of itself:
    /// a saved scene writes its local_orientation only when it is turned
    /// otherwise. Called when a file or an element has made the object.
    void keepOwnOrientation();
    /// The heading, pitch and roll (degrees) the object is turned to, when
    /// that is not how it is turned of itself; false when it is, or when
    /// its turn is no such angles.
    bool turnedSince(double (&headingPitchRoll)[3]) const;
    /// The objects that could not be written since the last call, each as
    /// "label (type): reason".
    static std::vector<std::string> takeUnwritten();

private:
    /// local_orientation, when the object is turned otherwise than of itself.
    void writeOrientation(XmlElement& element) const;

    Object& object;
};

#endif
