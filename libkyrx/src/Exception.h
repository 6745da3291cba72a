#ifndef KYRX_EXCEPTION_H
#define KYRX_EXCEPTION_H

#include <exception>
#include <string>

namespace kyrx {

/// Base of every failure the foundation and scene libraries report.
/// Carries one complete, human-readable message.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    ~Exception() override;

    const char* what() const noexcept override;

private:
    std::string message_;
};

} // namespace kyrx

#endif
