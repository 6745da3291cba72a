#ifndef KYRX_UTILITIES_ADDRESSABLE_H
#define KYRX_UTILITIES_ADDRESSABLE_H

#include "utilities/TellableInterface.h"

#include <sstream>
#include <string>

/// A tell-protocol receiver bound to a node of the address tree, so that it
/// can be found by its dotted address. Binding is two-sided: the item's node
/// is N exactly when N's item is the item. Neither owns the other.
class Addressable : public TellableInterface {
public:
    /// A homeless item, bound to the node when one is given.
    explicit Addressable(DottedAddress* node = nullptr);
    /// A homeless item published under the name (a new parentless node).
    explicit Addressable(const std::string& name);
    /// Unbinds the item; its node then destroys itself when it has no children.
    ~Addressable() override;

    Addressable(const Addressable&) = delete;
    Addressable& operator=(const Addressable&) = delete;

    DottedAddress* getAddress() override;

    /// Leaves the present node and binds the item to a new parentless node of
    /// that name; an empty name changes nothing. The publisher then places the
    /// node in the tree (DottedAddress::reparent or addChild).
    virtual void publishName(const std::string& name);

    /// "<hN>Addressable:</hN>", the full address (or "Homeless..."), "<br>".
    virtual void getHtmlInfo(std::stringstream& out, short level);

    /// The class name a pattern's class filter compares with: the
    /// unqualified most derived class of the item.
    virtual std::string patternClassName() const;

    /// What a stand-in (DottedAddress::holdStandIn) stands for, made and
    /// bound to the stand-in's node; any other item answers itself.
    virtual Addressable* itemStoodFor() { return this; }
    /// Makes the children the node awaits (DottedAddress::awaitChildren)
    /// and adds them to it; an item that awaits none makes nothing.
    virtual void makeAwaitedChildren(DottedAddress* /*node*/) {}

    /// Binds the item to the node (null: homeless), leaving its present one.
    void moveTo(DottedAddress* node);
    /// When the node is the item's present node, the item becomes homeless.
    void evictFrom(DottedAddress* node);

private:
    friend class DottedAddress;
    DottedAddress* address;
};

#endif
