#ifndef KYRX_OBJECTS_CURRENTS_XMLNUMBER_H
#define KYRX_OBJECTS_CURRENTS_XMLNUMBER_H

#include "utilities/Report.h"

#include "kyrx/FromText.h"
#include "kyrx/XmlBase.h"

#include <string>

/// Reads an attribute of a current model's element as one number ("C"
/// locale); a value that is no number of the type (a whole number too
/// large for it among them) is reported and leaves value alone.
template <class T>
bool readXmlNumber(const kyrx::xml::Base<rapidxml::xml_attribute<char>>& attribute, T& value, const char* owner)
{
    try {
        value = kyrx::FromText<T>(attribute.Value());
        return true;
    } catch (const std::exception&) {
        ReportLine(Severity::Warning) << owner << " " << attribute.Name() << " \"" << attribute.Value()
                                      << "\" is not " << kyrx::NumberKind<T>() << "; ignored";
        return false;
    }
}

#endif
