#ifndef KYRX_GLO_INTERNALFORMAT_H
#define KYRX_GLO_INTERNALFORMAT_H

namespace kyrx {
namespace glo {

/// The internal format of a texture or renderbuffer.
class InternalFormat {
public:
    explicit InternalFormat(unsigned format = 0) : internalFormat(format) {}
    unsigned GetInternalFormat() const { return internalFormat; }
    void SetInternalFormat(unsigned f) { internalFormat = f; }

protected:
    unsigned internalFormat;
};

} // namespace glo
} // namespace kyrx

#endif
