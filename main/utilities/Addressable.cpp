/*
 * Keeps an item and its tree node bound to each other. Moving, publishing and destruction all
 * leave the present node through evictFrom, and a new binding is made only after the old one is
 * gone.
 */
#include "utilities/Addressable.h"

#include "utilities/ClassName.h"

#include "utilities/DottedAddress.h"
#include "utilities/MarkupText.h"

Addressable::Addressable(DottedAddress* node) : address(nullptr)
{
    if (node) moveTo(node);
}

Addressable::Addressable(const std::string& name) : address(nullptr)
{
    publishName(name);
}

Addressable::~Addressable()
{
    evictFrom(address);
}

DottedAddress* Addressable::getAddress()
{
    return address;
}

void Addressable::moveTo(DottedAddress* node)
{
    // Evicting first could destroy the very node the item is to be bound to.
    if (node == address) return;
    evictFrom(address);
    address = node;
    if (node) node->assumeItem(this);
}

void Addressable::evictFrom(DottedAddress* node)
{
    if (!node || node != address) return;
    // Cleared before the node is told, so a nested evictFrom for this node returns at once.
    address = nullptr;
    node->removeItem(this);
}

void Addressable::publishName(const std::string& name)
{
    if (name.empty()) return;
    evictFrom(address);
    new DottedAddress(this, name);
}

void Addressable::getHtmlInfo(std::stringstream& out, short level)
{
    out << "<h" << level << ">Addressable:</h" << level << ">";
    std::string full = address ? address->getAddress() : std::string();
    if (!full.empty())
        out << escapeMarkup(full);
    else
        out << "Homeless...";
    out << "<br>";
}

std::string Addressable::patternClassName() const
{
    return classNameOf(*this);
}
