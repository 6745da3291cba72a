/*
 * Cuts the bytes of a descriptor opened with O_NONBLOCK into lines, or hands them out by count,
 * from one buffer. fill appends what read(2) gives behind the held bytes; Next looks there for a
 * line end and pass steps over it, while Hold and Take work on the bytes as they are. first and
 * held mark the part not yet handed out, and Open, Close and Rewind reset them through forget.
 * Lines handed out point into the buffer, so the next read may overwrite them.
 */
#include "kyrx/StreamFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kyrx {

namespace {

// The room of the buffer: a read takes no more, and a line kept fits twice.
std::size_t roomFor(std::size_t longest)
{
    // A longest of 1000 gives 65536 bytes, one of 100000 gives 200002.
    return std::max<std::size_t>(64 * 1024, 2 * longest + 2);
}

// The first CR or LF of the n characters from p on, or null.
const char* lineEnd(const char* p, std::size_t n)
{
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', n));
    // The search for CR stops at the LF found, so the earlier of the two wins: "ab\rc\n" ends at
    // index 2.
    const char* ret = static_cast<const char*>(std::memchr(p, '\r', newline ? static_cast<std::size_t>(newline - p) : n));
    return ret ? ret : newline;
}

const char byteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};

} // namespace

StreamFileReader::StreamFileReader(std::size_t longestLine)
    : longest(longestLine), buffer(roomFor(longestLine) + 1)
{
}

StreamFileReader::~StreamFileReader()
{
    Close();
}

bool StreamFileReader::Open(const boost::filesystem::path& path)
{
    Close();
    // Without O_NONBLOCK a named pipe would wait for a writer to open, and
    // every read for its writer to write.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        // open(2) takes a folder for reading, so it is refused here; errno is set after close,
        // which could change it.
        errno = EISDIR;
        return false;
    }
    descriptor = fd;
    regular = S_ISREG(status.st_mode);
    size = regular ? static_cast<long long>(status.st_size) : -1;
    forget();
    return true;
}

void StreamFileReader::Close()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    regular = false;
    size = -1;
    forget();
}

void StreamFileReader::forget()
{
    consumed = 0;
    first = held = looked = 0;
    lineFeedAwaited = passing = markLooked = false;
}

bool StreamFileReader::Rewind()
{
    if (descriptor < 0 || !regular || ::lseek(descriptor, 0, SEEK_SET) != 0)
        return false;
    // This also has a byte-order mark skipped again.
    forget();
    return true;
}

long StreamFileReader::fill()
{
    const std::size_t room = buffer.size() - 1;
    // Held bytes move to the front only when the tail is full or first is past the middle, which
    // saves a move per read. With a room of 65536, first at 40000 moves them, first at 100 does
    // not unless the tail is full.
    if (first > 0 && (first + held == room || first > room / 2)) {
        std::memmove(buffer.data(), buffer.data() + first, held);
        first = 0;
    }
    const std::size_t free = room - first - held;
    // A read of zero bytes would return 0 and pass for end of file.
    if (free == 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data() + first + held, free);
        if (got < 0 && errno == EINTR)
            continue;
        // -2 is a real failure, which ends even a pipe; -1 means nothing is there now.
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
        held += static_cast<std::size_t>(got);
        return got;
    }
}

void StreamFileReader::pass(std::size_t end)
{
    const std::size_t n = end - first;
    std::size_t used = n + 1;
    // With "ab\r\ncd" held, end is at index 2 and used becomes 4, leaving "cd". When the CR is the
    // last byte held, its LF may still come, so Next drops it later.
    if (buffer[end] == '\r') {
        if (n + 1 < held) {
            if (buffer[end + 1] == '\n')
                ++used;
        } else {
            lineFeedAwaited = true;
        }
    }
    first += used;
    held -= used;
    consumed += static_cast<long long>(used);
    looked = 0;
}

StreamFileReader::Result StreamFileReader::Next(char*& line, std::size_t& length)
{
    line = nullptr;
    length = 0;
    if (descriptor < 0)
        return End;
    const std::size_t budget = buffer.size() - 1;
    std::size_t readNow = 0;
    for (;;) {
        if (lineFeedAwaited && held > 0) {
            lineFeedAwaited = false;
            if (buffer[first] == '\n') {
                ++first;
                --held;
                ++consumed;
            }
        }
        if (!markLooked && consumed == 0 && held > 0) {
            // One or two bytes that match so far leave markLooked false, so the mark is recognised
            // even when it comes in pieces.
            const std::size_t n = std::min<std::size_t>(held, 3);
            if (std::memcmp(buffer.data() + first, byteOrderMark, n) != 0) {
                markLooked = true;
            } else if (n == 3) {
                first += 3;
                held -= 3;
                consumed += 3;
                looked = 0;
                markLooked = true;
            }
        }
        const char* start = buffer.data() + first;
        if (passing) {
            if (const char* end = lineEnd(start, held)) {
                pass(static_cast<std::size_t>(end - buffer.data()));
                passing = false;
                continue;
            }
            consumed += static_cast<long long>(held);
            first = held = looked = 0;
        } else if (held > looked) {
            if (const char* end = lineEnd(start + looked, held - looked)) {
                const std::size_t at = static_cast<std::size_t>(end - buffer.data());
                length = static_cast<std::size_t>(end - start);
                if (length > longest) {
                    length = 0;
                    pass(at);
                    return LongLine;
                }
                line = buffer.data() + first;
                // pass must run before the NUL is written: the NUL replaces the line end, and pass
                // needs to see a CR there to skip its LF.
                pass(at);
                line[length] = '\0';
                return Line;
            }
            looked = held;
        }
        // Exactly longest characters are still kept, as the line end may come next. One more and
        // they are dropped; LongLine is told once, and later calls drop the rest in silence.
        if (!passing && held > longest) {
            consumed += static_cast<long long>(held);
            first = held = looked = 0;
            passing = true;
            return LongLine;
        }
        // Checked before each read, so one call reads less than twice the room.
        if (readNow >= budget)
            return Passing;
        const long got = fill();
        if (got > 0) {
            readNow += static_cast<std::size_t>(got);
            continue;
        }
        if (regular || got == -2)
            return End;
        // End of file on a pipe: no writer holds it now. What the writer
        // that went left of a line is the whole line; the next writer
        // starts a line of its own.
        if (got == 0) {
            // A line too long ends with its writer too; otherwise the next writer's first line
            // would be passed over.
            passing = false;
            if (held > 0 && TakeRest(line, length))
                return Line;
        }
        return Waiting;
    }
}

StreamFileReader::Result StreamFileReader::NextOrLast(char*& line, std::size_t& length)
{
    const Result got = Next(line, length);
    // On Waiting the rest is left alone, since its end may still come.
    return got == End && TakeRest(line, length) ? Line : got;
}

bool StreamFileReader::AtEnd()
{
    if (descriptor < 0 || !regular || held > 0)
        return false;
    // Bytes this read finds stay held for the next call, so asking loses nothing.
    const long got = fill();
    return got == 0 || got == -2;
}

StreamFileReader::Supply StreamFileReader::Hold(std::size_t count)
{
    if (descriptor < 0)
        return FileEnd;
    // A larger count could never be held: the full buffer would make fill answer -1, which reads
    // as FileEnd on a regular file.
    count = std::min(count, Room());
    Supply supply = Enough;
    while (held < count) {
        const long got = fill();
        if (got > 0)
            continue;
        supply = regular || got == -2 ? FileEnd : got == 0 ? NoWriter
                                                           : NothingNow;
        break;
    }
    buffer[first + held] = '\0';
    return supply;
}

void StreamFileReader::Take(std::size_t count)
{
    count = std::min(count, held);
    first += count;
    held -= count;
    consumed += static_cast<long long>(count);
    looked = 0;
    // Starting again at 0 spares fill a move, and the NUL makes Held an empty string.
    if (held == 0) {
        first = 0;
        buffer[0] = '\0';
    }
}

bool StreamFileReader::TakeRest(char*& line, std::size_t& length)
{
    if (!HasRest())
        return false;
    buffer[first + held] = '\0';
    line = buffer.data() + first;
    length = held;
    consumed += static_cast<long long>(held);
    first = held = looked = 0;
    return true;
}

} // namespace kyrx
