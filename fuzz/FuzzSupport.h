#ifndef KYRONAX_FUZZ_FUZZSUPPORT_H
#define KYRONAX_FUZZ_FUZZSUPPORT_H

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

/// What every fuzzing program shares: a quiet reporting channel (a reader
/// that refuses input says so, and libFuzzer would drown in it; FUZZ_VERBOSE
/// in the environment lets the messages through) and a folder of its own for
/// the files a reader must open by name.
namespace fuzz {

/// Sends the program's messages nowhere (once; later calls do nothing).
void quiet();

/// The process's scratch folder, made on first use and removed at exit.
const boost::filesystem::path& folder();

/// Writes the bytes to name in the scratch folder and answers its path.
boost::filesystem::path writeFile(const std::string& name, const std::uint8_t* data, std::size_t size);

/// Splits an input at its first zero byte: the part before is the main
/// file, the part after goes to "data.txt" in the scratch folder (emptied
/// when there is none), the file that a main file may name for its data.
std::size_t splitData(const std::uint8_t* data, std::size_t size);

/// Ends the run on a fault that the sanitizers do not see (a wrong result);
/// with FUZZ_KEEP_GOING in the environment it only returns, so that the
/// faults of a whole corpus can be listed.
void fault();

/// The whole file ("" when it cannot be read).
std::string readFile(const boost::filesystem::path& path);

/// The bytes as text (without a zero, which would end it early for the
/// readers that take C strings).
std::string text(const std::uint8_t* data, std::size_t size);

} // namespace fuzz

#endif
