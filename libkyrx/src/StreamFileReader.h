#ifndef KYRX_STREAMFILEREADER_H
#define KYRX_STREAMFILEREADER_H

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <vector>

namespace kyrx {

/// The lines of a file that a stream reads as its data come (a log still
/// being written, a named pipe, a device), read without ever waiting: a
/// call takes what the file holds now into a buffer of the reader's own
/// (one read(2) of what is there, no more than the buffer holds), hands
/// out the whole lines in it, and keeps the start of a line whose end has
/// not come until it comes. A line ends at LF, CR LF or a CR alone; the
/// byte-order mark of a file saved "UTF-8 with BOM" is no character of its
/// first line. A line longer than the longest the reader keeps is passed
/// over, however long it is, in calls of a bounded amount.
///
/// A regular file comes to its end (it may be read on once it has grown);
/// a pipe or a device has none: end of file on a named pipe only means that
/// no writer holds it now (none has come yet, or one has gone and the next
/// may come), and a pipe is read as long as it is open. The start of a
/// line that a pipe's writer left without its end when it went is a whole
/// line: its writer has closed it.
///
/// Records of bytes (binary records framed by a length, text read a word at
/// a time) are read through the same buffer: Hold reads, without waiting,
/// until the bytes asked for are held, Held shows them and Take is done
/// with some. A reader is read by lines or by bytes, not both.
class StreamFileReader {
public:
    /// Lines keep at most longestLine characters; at least twice as many
    /// bytes (and 64 KiB) may be held.
    explicit StreamFileReader(std::size_t longestLine);
    ~StreamFileReader();
    StreamFileReader(const StreamFileReader&) = delete;
    StreamFileReader& operator=(const StreamFileReader&) = delete;

    /// Opens the path for reading without waiting (a named pipe opens
    /// without a writer); false when it does not open (errno says why).
    /// Another file open before is closed.
    bool Open(const boost::filesystem::path& path);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    /// Whether the file open is a regular file (not a pipe or a device).
    bool IsRegular() const { return regular; }
    /// The size of a regular file as it was opened; -1 for any other.
    long long Size() const { return size; }
    /// The bytes of the file done with: handed out as lines with their line
    /// ends, or passed over.
    long long Consumed() const { return consumed; }

    enum Result {
        /// A whole line.
        Line,
        /// A line longer than the longest kept: nothing of it is handed
        /// out, and its rest is passed over as it comes.
        LongLine,
        /// The call read on past a line too long and came to no line end;
        /// the next call goes on.
        Passing,
        /// No whole line now in a pipe or a device (the start of one may
        /// wait for its end).
        Waiting,
        /// A regular file at its end for now (the start of its last line,
        /// without its end, may wait: TakeRest).
        End
    };
    /// The next line: its characters (without the line end, NUL-terminated
    /// and free to change) until the next call, and its length.
    Result Next(char*& line, std::size_t& length);
    /// The next line as Next gives it, where the end of a regular file also
    /// ends the line whose start waits (its last line, without a line end).
    Result NextOrLast(char*& line, std::size_t& length);
    /// Whether the start of a line waits for its end.
    bool HasRest() const { return !passing && held > 0; }
    /// Takes the start of a line that waits as a whole line (the last line
    /// of a file that ends without a line end); false when none waits.
    bool TakeRest(char*& line, std::size_t& length);
    /// Reads a regular file again from its start; false for any other file.
    bool Rewind();
    /// Whether a regular file is at its end: nothing of it waits in the
    /// buffer, and it has nothing more to read now. Never for any other.
    bool AtEnd();

    /// What Hold found.
    enum Supply {
        /// The bytes asked for are held.
        Enough,
        /// A pipe or a device has nothing more now; its writer holds it.
        NothingNow,
        /// A pipe has nothing more, and no writer holds it now: what the
        /// writer that went left is all it wrote (another may come).
        NoWriter,
        /// A regular file is at its end for now (it may grow), or the
        /// file cannot be read.
        FileEnd
    };
    /// The most bytes that may be held.
    std::size_t Room() const { return buffer.size() - 1; }
    /// Reads what the file holds now, without waiting, until at least count
    /// bytes (no more than Room) are held.
    Supply Hold(std::size_t count);
    /// The bytes held, as the last Hold left them, followed by a NUL; they
    /// stay until they are taken.
    const char* Held() const { return buffer.data() + first; }
    std::size_t HeldBytes() const { return held; }
    /// Is done with the first count bytes held.
    void Take(std::size_t count);

private:
    /// Reads what the file holds now into the buffer, after the bytes
    /// held: the bytes read, 0 at the end of the file (or without a
    /// writer), -1 when nothing is there now or the read failed.
    long fill();
    /// Goes past the held bytes up to the line end at end, and past the
    /// LF after a CR.
    void pass(std::size_t end);
    void forget();

    int descriptor = -1;
    bool regular = false;
    long long size = -1;
    long long consumed = 0;
    std::size_t longest;
    std::vector<char> buffer;
    /// The bytes held start at first; held of them.
    std::size_t first = 0;
    std::size_t held = 0;
    /// The bytes held before first that were looked through for a line end.
    std::size_t looked = 0;
    /// The last line ended in a CR that was the last byte read: an LF that
    /// comes next belongs to that line end.
    bool lineFeedAwaited = false;
    /// The rest of a line too long is being passed over.
    bool passing = false;
    /// The start of the file has been looked at for the byte-order mark.
    bool markLooked = false;
};

} // namespace kyrx

#endif
