#ifndef KYRX_OBJECTS_ANNOTATIONS_PLAINWORDREADER_H
#define KYRX_OBJECTS_ANNOTATIONS_PLAINWORDREADER_H

#include <cstdio>
#include <string>

/// The rest of a text file as words separated by white space, where line
/// ends mean nothing: words, numbers in the "C" locale and quoted texts,
/// each read only from what the file holds and refused when it is longer
/// than the caller allows.
class PlainWordReader {
public:
    /// Reads the file from its current position to its end, or to its
    /// first zero byte, which no text holds; nothing when the file cannot
    /// be set back to that position after its lines before it are counted.
    explicit PlainWordReader(std::FILE* file);
    explicit PlainWordReader(std::string text) : text(std::move(text)) {}

    /// The next word; false at the end of the data or when the word is
    /// longer than limit (the word is used up either way).
    bool word(std::string& out, std::size_t limit);
    /// The next word as a finite number; false, with value untouched, when
    /// there is none or the word is not wholly a number (it is used up).
    bool number(double& value);
    enum FloatNumber { Fits, Unfit, Missing };
    /// The next word (in word) as a number that a float holds: Fits, with
    /// the value; Unfit for a number beyond every float, not a number or
    /// infinite; Missing where the data ends or the word is no number. The
    /// word is used up; value changes only when it fits.
    FloatNumber floatNumber(double& value, std::string& word);
    /// The first number of a record that no float holds: its word, the line
    /// it stands on and its place among the numbers read (-1: none yet).
    struct UnfitNumber {
        std::string word;
        int line = 0;
        int place = -1;
    };
    /// The next count words as numbers that a float holds, into values:
    /// false where the data ends or a word is no number (the words after it
    /// are left unread). A number no float holds leaves its value untouched
    /// and is noted in unfit when unfit holds none yet, so that a record
    /// read in several calls keeps its first.
    bool floatNumbers(double* values, int count, UnfitNumber& unfit);
    bool integer(long& value);
    /// Skips to the next double quote and takes the text up to the one
    /// after it (line ends included); false when the data ends before the
    /// closing quote or the text is longer than limit.
    bool quoted(std::string& out, std::size_t limit);
    /// Words up to and including the first that equals target; false when
    /// the data ends first.
    bool skipTo(const std::string& target);
    bool atEnd();
    /// The line of the file, counted from 1, that the last word read
    /// stands on.
    int lineOfLastWord() const;

private:
    void skipSpace();

    std::string text;
    std::size_t at = 0;
    std::size_t lastWord = 0;
    int linesBefore = 0;
};

#endif
