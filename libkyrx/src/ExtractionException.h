#ifndef KYRX_EXTRACTIONEXCEPTION_H
#define KYRX_EXTRACTIONEXCEPTION_H

#include "kyrx/Exception.h"

namespace kyrx {

/// A failed extraction of several items from text; remembers how many
/// items were read before the failure.
class ExtractionException : public Exception {
public:
    ExtractionException(int count, std::string message);
    ExtractionException(const ExtractionException& other) = default;
    ExtractionException& operator=(const ExtractionException& other) = default;
    ~ExtractionException() override;

    /// Number of items read before the extraction failed.
    int getCount() const { return count_; }

private:
    int count_;
};

} // namespace kyrx

#endif
