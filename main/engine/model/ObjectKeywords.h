#ifndef KYRX_ENGINE_OBJECTKEYWORDS_H
#define KYRX_ENGINE_OBJECTKEYWORDS_H

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <string>

class Object;

/// The keyword-file part of an object: loads the object from its file and
/// saves it into one, and reads and writes the keywords every keyword file
/// may carry (the spatial reference, the local origin, reversed axes and
/// the degradation). It keeps nothing of its own: what it reads and writes
/// is the object's, and each line goes to the object's processField and
/// each save to its writeTo, which a type overrides for its own keywords.
class ObjectKeywords {
public:
    /// The common keywords, the first entries of every type's table.
    enum Common { Project = 0,
                  SpatialReference,
                  LocalOrigin,
                  ReversedXY,
                  Degradation,
                  On,
                  Off };

    explicit ObjectKeywords(Object& object) : object(object) {}

    /// Opens the object's file, reads it with the object's readFrom and
    /// closes it; the label is registered whatever the result. 1 when the
    /// file did not open, else what readFrom answered.
    int load();
    /// Hands each line to the object's processField until the end of the
    /// file or of the keyword part; 1 on an unknown keyword or an error.
    int read();
    /// read, for the types whose file brings nothing but these keywords
    /// (what they show comes later, by packets or Tcl): a file without a
    /// keyword line (an empty one) loads nothing, and fails with a message.
    int readSomething();
    /// The common keywords: 0 go on, 1 error, -1 end of the keyword part.
    int processField(int keyword, char** fields);
    /// Writes the object to its file, or, without one, to a new file in the
    /// working folder named after its type, a counter and a piece of its
    /// label; the header line first, then the object's writeTo. 0 when all
    /// of it was written, which clears the edited mark.
    int save();
    /// Writes the common keywords: the degradation when not on, and the
    /// local origin.
    int write(std::FILE* file);

    /// The refusal of a line that looks up as PROJECT: the keyword itself,
    /// or a number (every number looks up as PROJECT), which stands where a
    /// keyword is expected when the rows begin before the LOCAL_ORIGIN line
    /// that ends the keywords.
    static std::string projectRefusal(const char* word);
    /// Whether a keyword line's first word is a number to the lookup: it
    /// begins with a digit, a sign or a point.
    static bool isNumberWord(const char* word);

private:
    /// read, telling in any whether a line held a keyword.
    int readLines(bool& any);

    Object& object;
};

#endif
