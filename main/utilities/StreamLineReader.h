#ifndef KYRX_UTILITIES_STREAMLINEREADER_H
#define KYRX_UTILITIES_STREAMLINEREADER_H

#include <cstddef>
#include <cstdio>
#include <string>

/// The lines of a file that a stream reads a little at a time, read as
/// TextLineReader reads them, where the input may never end a line (a
/// device such as /dev/zero, a writer that sends no line end): a read
/// takes at most a bounded number of characters. A line that has not ended
/// by then is a line too long, and the reads that follow read past its
/// rest, each as bounded, before they read the next line.
class StreamLineReader {
public:
    /// Lines keep at most limit characters; a read takes at most most
    /// characters (more than limit).
    StreamLineReader(std::size_t limit, std::size_t most) : limit(limit), most(most) {}

    enum Result { Line,
                  Passing,
                  End };
    /// Line: the next line (tooLong and ended as TextLineReader gives them).
    /// Passing: the read went on past the rest of a line too long and read
    /// nothing else; the next read goes on. End: nothing was read, the file
    /// is at its end for now.
    Result read(std::FILE* file, std::string& line, bool& tooLong, bool* ended = nullptr);
    /// Forgets the rest of a line to pass, when the file is read again from
    /// elsewhere.
    void reset() { passing = false; }
    /// The characters read so far.
    std::size_t taken() const { return characters; }

private:
    std::size_t limit;
    std::size_t most;
    bool passing = false;
    std::size_t characters = 0;
};

#endif
