/*
 * Wraps an OGREnvelope that is allocated by each constructor and never shared between envelopes.
 * Extents grow by merging, and the OGR object itself records whether anything has been merged yet.
 */
#include "kyrx/ogr/Envelope.h"

#include <ogr_core.h>

namespace kyrx {
namespace ogr {

Envelope::Envelope() : envelope_(new OGREnvelope())
{
}

Envelope::Envelope(const OGREnvelope& envelope) : envelope_(new OGREnvelope())
{
    envelope_->Merge(envelope);
}

Envelope::Envelope(const Envelope& other) : Envelope(*other.envelope_)
{
}

// Copies the extent and not the pointer; assigning the pointer would make later merges into one
// envelope show in the other.
Envelope& Envelope::operator=(const Envelope& other)
{
    *envelope_ = *other.envelope_;
    return *this;
}

Envelope::Envelope(const Box<double, 2>& box) : envelope_(new OGREnvelope())
{
    // Merging both corners into a fresh extent spans the box: (2, 3) and (5, 7) give x from 2 to 5
    // and y from 3 to 7.
    envelope_->Merge(box.getMin()[0], box.getMin()[1]);
    envelope_->Merge(box.getMax()[0], box.getMax()[1]);
}

Envelope::operator bool() const
{
    return envelope_->IsInit() != 0;
}

void Envelope::Merge(const Envelope& other)
{
    envelope_->Merge(*other.envelope_);
}

void Envelope::Merge(double x, double y)
{
    envelope_->Merge(x, y);
}

bool Envelope::Intersects(const Envelope& other) const
{
    return envelope_->Intersects(*other.envelope_) != 0;
}

bool Envelope::Contains(const Envelope& other) const
{
    return envelope_->Contains(*other.envelope_) != 0;
}

Envelope::operator Box<double, 2>() const
{
    Box<double, 2> box;
    box.setMin(Box<double, 2>::Corner(envelope_->MinX, envelope_->MinY));
    box.setMax(Box<double, 2>::Corner(envelope_->MaxX, envelope_->MaxY));
    return box;
}

} // namespace ogr
} // namespace kyrx
