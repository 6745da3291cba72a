#ifndef KYRX_X3D_PROTORECORD_H
#define KYRX_X3D_PROTORECORD_H

#include "kyrx/x3d/X3DPrototypeRecord.h"

#include <boost/shared_ptr.hpp>

namespace kyrx {

/// A shared reference to a prototype record; empty by default.
class ProtoRecord {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;

    ProtoRecord() = default;
    /// A new record loaded from the element.
    ProtoRecord(Element element, X3D* model);

    explicit operator bool() const { return static_cast<bool>(record); }
    X3DPrototypeRecord* operator->() const { return record.get(); }
    X3DPrototypeRecord& operator*() const { return *record; }

private:
    boost::shared_ptr<X3DPrototypeRecord> record;
};

} // namespace kyrx

#endif
