#ifndef KYRX_OBJECTS_DXF_DXF_THING_H
#define KYRX_OBJECTS_DXF_DXF_THING_H

#include "objects/dxf/DXF_reader.h"

#include <string>

/// What every DXF record has: a handle (group 5), a name (group 2; for an
/// insert the name of its block) and the name of its layer (group 8).
class DXF_thing : public DXF_reader {
public:
    virtual ~DXF_thing();

    /// Takes the current pair when its code is 2, 5 or 8: true.
    virtual int processEntry();

    const std::string& getName() const { return name; }
    const std::string& getLayer() const { return layer; }
    unsigned getHandle() const { return handle; }
    /// The handle from its hexadecimal text (0 when it holds none).
    void setHandle(const char* text);

protected:
    unsigned handle = 0;
    std::string name;
    std::string layer;
};

#endif
