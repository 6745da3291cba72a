/*
 * Builds the exception that tells which element and attribute could not be read, for readers to
 * throw in place of the bare extraction failure.
 */
#include "kyrx/x3d/X3DAttributeContainer.h"

namespace kyrx {

X3DAttributeContainer::~X3DAttributeContainer() = default;

ExtractionException X3DAttributeContainer::InAttribute(ExtractionException const& failure, Element element,
                                                       std::string const& name)
{
    xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
    // An attribute that is absent shows as empty quotes, so the message can be built in that case
    // too.
    return ExtractionException(failure.getCount(), element.Name() + " " + name + "=\"" +
                                                        (attribute ? attribute.Value() : std::string()) +
                                                        "\": " + failure.what());
}

} // namespace kyrx
