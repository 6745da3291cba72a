/*
 * Reads keyword text files into fields and writes saves that replace their target on commit. Open
 * runs OpenRead, tests the first bytes and lets SkipToBegin check the header; NextLine then takes
 * lines from readLine, Parse splits them, and the Convert methods turn fields into values while
 * moving the caller's count on. A save runs from OpenWrite to CommitWrite; CloseWrite alone drops
 * it. Streams, fields and line counts live in files, made on demand and freed by releaseIdleFiles,
 * so no reference into it may be kept across DeleteFields or a close. ShareWith lends one object's
 * streams to another.
 */
#include "utilities/Persistence.h"

#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"
#include "kyrx/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <strings.h>

// Both names are references into engineContext, so all objects draw their ids from one counter and
// share one progress value.
int& Persistence::nextid = engineContext.nextPersistentId;
double& Persistence::objProg = engineContext.objectProgress;

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Drops the fraction and clamps to 0..255: 127.5 gives 127, 300 gives 255.
unsigned char toByte(double value)
{
    // Written as a negated test so that NaN, which compares false with everything, also gives 0;
    // converting it to a byte would be undefined.
    if (!(value > 0.0)) return 0;
    if (value >= 255.0) return 255;
    return static_cast<unsigned char>(value);
}

} // namespace

// binaryFile and readsWhole start at 0. OpenRead picks the mode and the way of opening from them,
// so a derived type has to set them before it opens a file.
Persistence::Persistence()
    : keywordTable(nullptr), type(nullptr), id(nextid++), progressDisabled(0), version(1), revision(0),
      numKeywords(0), binaryFile(0), readsWhole(0)
{
}

Persistence::~Persistence()
{
    // A borrowed stream belongs to the other object, so it is let go before the closing calls.
    // CloseRead is still needed after that, since it frees the fields.
    if (files && files->sharing) BreakShare();
    CloseRead();
    CloseWrite();
}

bool Persistence::SetLabel(const std::string& newLabel)
{
    label = newLabel;
    return true;
}


void Persistence::SetTypeAndVersion(const char* newType, int newVersion, int newRevision)
{
    // Only the pointer is kept: the text has to live as long as this object uses it.
    type = newType;
    version = newVersion;
    revision = newRevision;
}

// Keeps the pointer, not a copy, and counts the entries up to the null or empty one that ends the
// table. A null table leaves a count of 0, which keeps Lookup and Keyword from touching it.
void Persistence::SetKeywordTable(const char* const* table)
{
    keywordTable = table;
    numKeywords = 0;
    if (table)
        while (table[numKeywords] && table[numKeywords][0]) ++numKeywords;
}

const char* Persistence::Keyword(int index) const
{
    if (index < 0 || index >= numKeywords) return nullptr;
    return keywordTable[index];
}

int Persistence::SetFilename(const boost::filesystem::path& path)
{
    // An empty path is stored too, and so clears the name, although the answer is then 1.
    filename = path;
    if (path.empty()) return 1;
    if (label.empty()) label = path.filename().string();
    return 0;
}

void Persistence::SanitizeLabel()
{
    for (char& c : label)
        if (c == '.' || c == ' ') c = '_';
}

std::string Persistence::leafName() const
{
    return filename.filename().string();
}

int Persistence::Open(const boost::filesystem::path& path)
{
    if (OpenRead(path)) return 1;
    // Binary types have no BEGIN line to look for; the stream stays at its start for their own
    // reader.
    if (binaryFile) return 0;
    // A keyword file is text: one that is not (a file of zeros, a picture
    // under the wrong name) is refused at its first bytes, before it is
    // read through.
    if (!kyrx::RegularFile::BeginsAsText(GetReadFile())) {
        ReportLine(Severity::Error) << "Load error, not a text file: " << filename.string()
                                    << ": its first line holds a zero byte";
        CloseRead();
        return 1;
    }
    if (SkipToBegin()) {
        CloseRead();
        return 1;
    }
    return 0;
}

// Opens the named file, or the one set earlier when the path is empty, and closes what was being
// read before. It leaves the stream at the start; finding the header is left to Open.
int Persistence::OpenRead(const boost::filesystem::path& path)
{
    DeleteFields();
    if (!path.empty()) SetFilename(path);
    if (filename.empty()) {
        ReportLine(Severity::Error) << "Load error, no filename specified!";
        return 1;
    }
    CloseRead();
    Files& f = ensureFiles();
    // Only a regular file is read: a named pipe or a device would never
    // end (streams that read on as data arrive open their files
    // themselves).
    std::string refusal;
    // Cleared so that an errno left by some earlier call is not given below as the reason for this
    // failure.
    errno = 0;
    const char* mode = binaryFile ? "rb" : "r";
    f.readFile = readsWhole ? kyrx::RegularFile::OpenWhole(filename, mode, refusal)
                            : kyrx::RegularFile::Open(filename, mode, refusal);
    // The line counts belong to the stream before this one and start again with the new one.
    f.restartLines();
    if (!f.readFile) {
        if (refusal.empty() && errno != 0)
            refusal = std::strerror(errno);
        // This can free the state that f refers to, so f is not used after it.
        releaseIdleFiles();
        ReportLine(Severity::Error) << "Load error, can't open file: " << filename.string()
                                    << (refusal.empty() ? "" : ": " + refusal);
        return 1;
    }
    return 0;
}

int Persistence::OpenWrite(const boost::filesystem::path& path)
{
    std::string failure;
    const int result = OpenWrite(path, failure);
    if (result != 0)
        reportError(failure);
    return result;
}

int Persistence::OpenWrite(const boost::filesystem::path& path, std::string& failure)
{
    // A path given here is remembered as the place to save even when the opening then fails.
    // Without one, the last save's place is used, and the name of the file read when there was no
    // save.
    if (!path.empty()) saveFilename.reset(new boost::filesystem::path(path));
    boost::filesystem::path target = !GetSaveFilename().empty() ? GetSaveFilename() : filename;
    if (target.empty()) {
        failure = "Can't save, no filename!";
        return 1;
    }
    // An uncommitted save still open is dropped here, before the new one starts.
    CloseWrite();
    Files& f = ensureFiles();
    f.replacing.reset(new kyrx::ReplacingFile(target));
    if (!f.replacing->IsOpen()) {
        failure = "Can't save, error opening file: " + target.string() + ": " + f.replacing->Failure();
        f.replacing.reset();
        releaseIdleFiles();
        return 1;
    }
    // The stream belongs to the ReplacingFile: it is not to be closed with fclose, and it ends
    // with CloseWrite or CommitWrite.
    f.writeFile = f.replacing->Stream();
    saveFilename.reset(new boost::filesystem::path(target));
    return 0;
}

int Persistence::CommitWrite(std::string& failure)
{
    std::unique_ptr<kyrx::ReplacingFile> replacing;
    // Taken out of the state first, because CloseWrite destroys a ReplacingFile it finds there and
    // the save would be dropped. An object that shares another's stream has nothing of its own to
    // commit and gets the failure below.
    if (files && !files->sharing) replacing.swap(files->replacing);
    CloseWrite();
    if (replacing && replacing->Commit()) return 0;
    failure = "Can't save, error writing file: " + GetSaveFilename().string() + ": " +
        (replacing ? replacing->Failure() : std::string("the file is not open"));
    return 1;
}

int Persistence::CommitWrite()
{
    std::string failure;
    const int result = CommitWrite(failure);
    if (result != 0) reportError(failure);
    return result;
}

const boost::filesystem::path& Persistence::GetSaveFilename() const
{
    // A lasting empty path, so that a reference can be returned before there was a save.
    static const boost::filesystem::path none;
    return saveFilename ? *saveFilename : none;
}

void Persistence::Close()
{
    CloseRead();
}

void Persistence::CloseRead()
{
    if (files) {
        // A sharer only forgets the stream; its owner closes it.
        if (files->readFile && !files->sharing) std::fclose(files->readFile);
        files->readFile = nullptr;
    }
    DeleteFields();
    // DeleteFields returns early when no line was parsed, without releasing the state, so it is
    // asked for again here. The call does nothing when the state is already gone.
    releaseIdleFiles();
}

void Persistence::CloseWrite()
{
    if (files) {
        files->replacing.reset();
        files->writeFile = nullptr;
    }
    releaseIdleFiles();
}

// Takes over the names, the label and the streams of another object. Both then read through the
// same stream, so a line read by one is passed for the other too. The owner must keep the streams
// open while they are used here.
void Persistence::ShareWith(Persistence* other)
{
    if (!other || other == this) return;
    // Own files are closed before their pointers are overwritten. Streams borrowed from an earlier
    // share are just replaced.
    if (!files || !files->sharing) {
        CloseRead();
        CloseWrite();
    }
    filename = other->filename;
    saveFilename.reset(other->saveFilename ? new boost::filesystem::path(*other->saveFilename) : nullptr);
    label = other->label;
    Files& f = ensureFiles();
    f.readFile = other->GetReadFile();
    f.writeFile = other->GetWriteFile();
    // The counts start from offset 0 again; lineOfLastRead counts the part already read by the
    // owner when it is first asked.
    f.restartLines();
    f.sharing = true;
}

void Persistence::BreakShare()
{
    if (!files || !files->sharing) return;
    files->readFile = nullptr;
    files->writeFile = nullptr;
    files->sharing = false;
    releaseIdleFiles();
}

Persistence::Files& Persistence::ensureFiles()
{
    if (!files) files.reset(new Files);
    return *files;
}

void Persistence::releaseIdleFiles()
{
    // The sharing flag alone keeps the state alive, since CloseRead and the destructor consult it.
    if (files && !files->readFile && !files->writeFile && !files->fields && !files->sharing) files.reset();
}

// Returns false both at the end of the file and when reading fails; failed tells the two apart. An
// empty line returns true with an empty text.
bool Persistence::readLine(std::string& line, bool& failed)
{
    failed = false;
    line.clear();
    std::FILE* readFile = GetReadFile();
    if (!readFile) return false;
    static char buffer[lineLength];
    files->lastCut = false;
    if (!std::fgets(buffer, lineLength, readFile)) {
        failed = std::ferror(readFile) != 0;
        return false;
    }
    line = buffer;
    // A full buffer without a line end may still hold the whole line: 99,999 characters followed
    // directly by a line end or the end of the file are not a cut. One character is looked at and
    // put back to decide this.
    if (line.size() == lineLength - 1 && line.back() != '\n') {
        const int next = std::fgetc(readFile);
        files->lastCut = next != EOF && next != '\n' && next != '\r';
        if (next != EOF) std::ungetc(next, readFile);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
}

// Counts line ends from the offset reached by the last call up to the current one, then puts the
// stream back. For the text "a\nb": after the first line the offset is 2, with one line end and
// endsLine true, giving 1; after the second it is 3, endsLine is false, and 1 + 1 gives 2.
int Persistence::lineOfLastRead()
{
    std::FILE* readFile = GetReadFile();
    const long at = readFile ? std::ftell(readFile) : -1;
    // Past this point a read file exists, so files is set.
    if (at < 0) return 0;
    Files& f = *files;
    // The stream was moved back, so the counts reach beyond the current position and start over.
    if (at < f.countedTo) f.restartLines();
    if (at > f.countedTo && std::fseek(readFile, f.countedTo, SEEK_SET) == 0) {
        char block[65536];
        std::size_t n;
        long left = at - f.countedTo;
        while (left > 0 && (n = std::fread(block, 1, std::min<std::size_t>(sizeof block, left), readFile)) > 0) {
            f.lineEnds += static_cast<int>(std::count(block, block + n, '\n'));
            f.endsLine = block[n - 1] == '\n';
            left -= static_cast<long>(n);
        }
        // Bytes that could not be read are left out, so that the next call counts on from where
        // this one stopped.
        f.countedTo = at - left;
        std::fseek(readFile, at, SEEK_SET);
    }
    // The line read last ends with its line end, or with the file.
    return f.endsLine ? f.lineEnds : f.lineEnds + 1;
}

std::string Persistence::lastLineName() { return formatC("Line %d of %s", lineOfLastRead(), leafName().c_str()); }

std::string Persistence::wordRefusal(const std::string& line, const char* keyword, const char* word,
                                     const std::string& kind)
{
    return line + " holds " + (keyword ? keyword : "") + " \"" + (word ? word : "") + "\", which is not " + kind;
}

// Leaves the stream just after the header line, and returns 1 when the header is missing or
// refused. A read file must be open for a type without a name.
int Persistence::SkipToBegin()
{
    std::string line;
    bool failed = false;
    if (!type || !type[0]) {
        // A type without a name reads from the first line on. Files that
        // earlier builds saved for such a type begin with "BEGIN  v.r" (no
        // name): that line alone is passed over, anything else is kept.
        std::FILE* readFile = GetReadFile();
        const long start = std::ftell(readFile);
        // A stream that cannot tell its position could not be put back either, so nothing is read
        // from it.
        if (start < 0 || !readLine(line, failed)) {
            if (start >= 0) std::fseek(readFile, start, SEEK_SET);
            return 0;
        }
        bool nameless = line.size() > 4 && upper(line.substr(0, 5)) == "BEGIN";
        if (nameless) {
            std::istringstream rest(line.substr(5));
            std::string word, more;
            // Just one word of digits and dots may follow: "BEGIN  1.0" is passed over, while
            // "BEGIN 1.0 x" and "Begin here" are kept as content.
            nameless = (rest >> word) && !(rest >> more) && word.find_first_not_of("0123456789.") == std::string::npos;
        }
        if (!nameless) std::fseek(readFile, start, SEEK_SET);
        return 0;
    }
    for (;;) {
        if (!readLine(line, failed)) {
            ReportLine(Severity::Error) << "Unexpected end of file looking for BEGIN in " << leafName() << "!";
            return 1;
        }
        if (line.size() > 4 && upper(line.substr(0, 5)) == "BEGIN") break;
    }
    // The fields are parsed in capitals, so an unquoted type word in the file matches in either
    // case, provided the name given to SetTypeAndVersion is in capitals. With nothing after BEGIN
    // the fields are dropped, and the check below reports them missing.
    const char* rest = EatWhite(line.c_str() + 5);
    int status = 0;
    if (rest)
        Parse(rest, status, 0, 1, 1);
    else
        DeleteFields();
    return VerifyTypeAndVersion() ? 0 : 1;
}

bool Persistence::VerifyTypeAndVersion()
{
    std::string problem;
    char** fields = GetFields();
    if (getNumFields() < 2) {
        problem = "Missing file type and/or version after BEGIN";
    } else if (std::strcmp(fields[0], type) != 0) {
        problem = std::string("Incorrect file type! Expecting ") + type;
    } else if (!VersionOK(fields[1])) {
        problem = "Incorrect version or revision! Expecting " + std::to_string(version) + "." +
            std::to_string(revision);
    }
    // The message is already built as a string of its own, so the header fields can go on both
    // outcomes.
    DeleteFields();
    if (problem.empty()) return true;
    ReportLine(Severity::Error) << problem << " in " << leafName() << "!";
    return false;
}

// Compares the part before the dot first, then the revision as a whole number. For a reader of
// 2.1, the texts "1.7", "2" and "2.1" are accepted, "2.2" and "3.0" are not; a missing revision
// counts as 0.
bool Persistence::VersionOK(const char* text) const
{
    if (!text) return false;
    long long v = 0;
    const char* p = text;
    for (; *p && *p != '.'; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + (*p - '0');
            // Held at the limit so that a long run of digits cannot overflow.
            if (v > INT_MAX) v = INT_MAX;
            if (v < -INT_MAX) v = -INT_MAX;
        } else {
            v = -99999;
        }
    }
    long r = 0;
    if (*p == '.' && p[1]) r = parseLong(p + 1);
    return v < version || (v == version && r <= revision);
}

// Returns null for a text of blanks alone as well as for null, so callers need one test for
// "nothing left".
const char* Persistence::EatWhite(const char* text)
{
    if (!text) return nullptr;
    while (*text && isBlank(*text)) ++text;
    return *text ? text : nullptr;
}

char* Persistence::strdupp(const char* text)
{
    return text ? strdup(text) : nullptr;
}

void Persistence::DeleteFields()
{
    if (!files || !files->fields) return;
    // The array has one entry more than maxFields and starts zeroed, so unused and released
    // entries are null, which free accepts. The texts come from strdup, the array from new[].
    for (int i = 0; i <= maxFields; ++i) std::free(files->fields[i]);
    delete[] files->fields;
    files->fields = nullptr;
    files->numFields = 0;
    releaseIdleFiles();
}

char* Persistence::ReleaseField(int index)
{
    char** fields = GetFields();
    if (!fields || index < 0 || index >= files->numFields) return nullptr;
    char* field = fields[index];
    // The null keeps DeleteFields from freeing a field the caller now owns. The number of fields
    // stays, so the others keep their indexes, and fieldText treats this one as missing.
    fields[index] = nullptr;
    return field;
}

int Persistence::Lookup(const char* word, unsigned char verbose, unsigned char ignoreCase) const
{
    if (!word) return -1;
    char c = word[0];
    // Index 0 thus stands for the first keyword and also for a line that begins with a number; the
    // caller has to tell them apart by the word.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') return 0;
    for (int i = 0; i < numKeywords; ++i) {
        const char* keyword = keywordTable[i];
        if (ignoreCase ? strcasecmp(keyword, word) == 0 : std::strcmp(keyword, word) == 0)
            return i;
    }
    if (verbose)
        ReportLine(Severity::Error) << "Invalid keyword " << word << " in " << leafName() << "!";
    return -1;
}

// Splits at blanks, ends at a % outside quotes, and reads further lines itself while a quoted text
// is open, so the stream can move on by more than one line. The fields stay valid until the next
// Parse, DeleteFields or CloseRead. Apart from a null result, fields read before an error are
// kept.
char** Persistence::Parse(const char* text, int& status, unsigned char checkKeyword,
                          unsigned char verbose, unsigned char upcase)
{
    status = 0;
    // Has to come before ensureFiles: it may free the state, and the references taken next would
    // dangle.
    DeleteFields();
    Files& state = ensureFiles();
    char**& fields = state.fields;
    int& numFields = state.numFields;
    // The extra zeroed entry keeps a null after the last field even when all 20 are used.
    fields = new char*[maxFields + 1]();
    numFields = 0;

    std::string line = text ? text : "";
    size_t i = 0;
    auto skipBlanks = [&]() {
        while (i < line.size() && isBlank(line[i])) ++i;
    };
    skipBlanks();
    while (i < line.size()) {
        if (line[i] == '%') break;
        // Reached only with more text to come, so 20 fields followed by blanks or a comment are
        // accepted, and a 21st field gives status 2.
        if (numFields == maxFields) {
            status = 2;
            if (verbose) ReportLine(Severity::Error) << "Too many fields in a single input file line!";
            break;
        }
        std::string field;
        if (line[i] == '"') {
            std::string collected = line.substr(i + 1);
            size_t close;
            while ((close = collected.find('"')) == std::string::npos) {
                std::string next;
                bool failed = false;
                if (!readLine(next, failed)) {
                    status = failed ? 5 : 3;
                    break;
                }
                collected += "\n";
                collected += next;
                // Tested after each joined line and before its quote is looked for, so text after
                // the closing quote counts towards the limit as well.
                if (collected.size() > static_cast<size_t>(lineLength - 1)) {
                    status = 4;
                    break;
                }
            }
            if (status == 3 || status == 5) {
                if (verbose) ReportLine(Severity::Error) << "Unmatched quote at \"" << collected;
                break;
            }
            if (status == 4) {
                if (verbose)
                    ReportLine(Severity::Error) << "Quoted literal too long (greater than " << lineLength << " at \""
                                                << collected;
                break;
            }
            // The rest of the joined text becomes the line to go on with. For A "b followed by the
            // line c" d, collected is b, a line end, then c" d; the quote is at 3, the field is
            // the first three characters, and splitting resumes at 4 and finds d.
            field = collected.substr(0, close);
            line = collected;
            i = close + 1;
        } else {
            size_t start = i;
            while (i < line.size() && !isBlank(line[i]) && line[i] != '%') ++i;
            field = line.substr(start, i - start);
            // Quoted fields keep their case; words are put in capitals before the keyword check,
            // which is case-sensitive.
            if (upcase) field = upper(field);
        }
        if (checkKeyword && numFields == 0 && Lookup(field.c_str(), verbose, 0) < 0) {
            status = 1;
            break;
        }
        fields[numFields++] = strdupp(field.c_str());
        skipBlanks();
    }
    if (numFields == 0) {
        DeleteFields();
        return nullptr;
    }
    return fields;
}

char** Persistence::NextLine(unsigned char checkKeyword, unsigned char upcase)
{
    std::string line;
    bool failed = false;
    while (readLine(line, failed)) {
        int status = 0;
        char** found = Parse(line.c_str(), status, checkKeyword, 1, upcase);
        if (status != 0) {
            DeleteFields();
            return nullptr;
        }
        // A blank line or one with just a comment has no fields and status 0, so the next line is
        // tried.
        if (found) return found;
    }
    DeleteFields();
    return nullptr;
}

// The checks that the conversions rely on: a missing or released field, or an offset past its end,
// gives null. With skip 1 the field "x12" gives "12"; a skip equal to the length gives an empty
// text, which still counts as present.
const char* Persistence::fieldText(int index, int skip) const
{
    char** fields = GetFields();
    if (!fields || index < 0 || index >= files->numFields || !fields[index]) return nullptr;
    const char* text = fields[index];
    if (skip < 0 || static_cast<size_t>(skip) > std::strlen(text)) return nullptr;
    return text + skip;
}

int Persistence::ConvertIntAt(int index, int skip) const
{
    const char* text = fieldText(index, skip);
    return text ? static_cast<int>(parseLong(text)) : 0;
}

// Moves count on only when there was a field, so a caller can tell a missing value from a 0 by
// count.
int Persistence::ConvertInt(int& count, int skip)
{
    if (!fieldText(count, skip)) return 0;
    return ConvertIntAt(count++, skip);
}

float Persistence::ConvertFloatAt(int index, int skip) const
{
    const char* text = fieldText(index, skip);
    return text ? static_cast<float>(parseDouble(text)) : 0.0f;
}

float Persistence::ConvertFloat(int& count, int skip)
{
    if (!fieldText(count, skip)) return 0.0f;
    return ConvertFloatAt(count++, skip);
}

double Persistence::ConvertDouble(int& count, int skip)
{
    const char* text = fieldText(count, skip);
    if (!text) return 0.0;
    ++count;
    return parseDouble(text);
}

// Stops at the first missing field and leaves the remaining coordinates 0. With swap, the fields 3
// 4 5 give 4 3 5.
void Persistence::ConvertDoublePoint(double xyz[3], int& count, bool swap, int skip)
{
    double v[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3 && fieldText(count, skip); ++k) v[k] = ConvertDouble(count, skip);
    xyz[0] = swap ? v[1] : v[0];
    xyz[1] = swap ? v[0] : v[1];
    xyz[2] = v[2];
}

void Persistence::ConvertFloatPoint(float xyz[3], int& count, bool swap, int skip)
{
    double v[3];
    ConvertDoublePoint(v, count, swap, skip);
    for (int k = 0; k < 3; ++k) xyz[k] = static_cast<float>(v[k]);
}

// Reads up to four fractions of 1. Missing colour parts become 0 and a missing alpha 255: the
// fields 1 0.5 give 255 127 0 255, since 127.5 is cut to 127.
void Persistence::ConvertFloatColor(unsigned char rgba[4], int& count, int skip)
{
    int read = 0;
    for (; read < 4 && fieldText(count, skip); ++read)
        rgba[read] = toByte(ConvertDouble(count, skip) * 255.0);
    if (read < 4) {
        for (int k = read; k < 3; ++k) rgba[k] = 0;
        rgba[3] = 255;
    }
}

// The same filling as ConvertFloatColor, for whole numbers already on the 0..255 scale; values
// outside it are clamped.
void Persistence::Convert255Color(unsigned char rgba[4], int& count, int skip)
{
    int read = 0;
    for (; read < 4 && fieldText(count, skip); ++read)
        rgba[read] = toByte(static_cast<double>(ConvertInt(count, skip)));
    if (read < 4) {
        for (int k = read; k < 3; ++k) rgba[k] = 0;
        rgba[3] = 255;
    }
}

// Reads whole numbers from 0 to 255, not fractions, and no alpha; missing parts become 0.
void Persistence::ConvertFloatColor3(unsigned char rgb[3], int& count, int skip)
{
    int read = 0;
    for (; read < 3 && fieldText(count, skip); ++read)
        rgb[read] = toByte(static_cast<double>(ConvertInt(count, skip)));
    for (int k = read; k < 3; ++k) rgb[k] = 0;
}

void Persistence::WriteFloatColor(std::FILE* out, const unsigned char rgba[4],
                                  unsigned char forceAlpha)
{
    // The decimal mark that fprintf writes follows the locale, so the scope has to be in place
    // before the first number.
    CLocaleScope scope;
    std::fprintf(out, " %g %g %g", rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0);
    if (rgba[3] != 255 || forceAlpha) std::fprintf(out, " %g", rgba[3] / 255.0);
}

std::string Persistence::progressTitle(const std::string& title) const
{
    if (!title.empty()) return title;
    if (!filename.empty()) return "Loading " + filename.parent_path().string() + "...";
    return "Loading...";
}

// Sets progress to 0 even when no dialog is shown, which lets updateProgress work again after
// killProgress left it at -1.
void Persistence::createProgress(const std::string& title)
{
    objProg = 0.0;
    if (progressDisabled) return;
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    // Drops a link from an earlier dialog so that the name can be linked anew.
    Tcl_UnlinkVar(interp, "objProg");
    Tcl_LinkVar(interp, "objProg", reinterpret_cast<char*>(&objProg), TCL_LINK_DOUBLE);
    evalWords(interp, {"ProgressDlg", ".objProgress", "-maximum", "100", "-variable", "objProg", "-title", progressTitle(title), "-parent", "."});
}

void Persistence::updateProgress(double percent, const std::string& title)
{
    // A negative value means that the dialog was ended, so late updates are ignored.
    if (progressDisabled || objProg < 0.0) return;
    objProg = percent;
    // Tcl does not see a value changed from C++ until it is told, and the dialog follows the
    // linked variable.
    if (Tcl_Interp* interp = programInterp()) Tcl_UpdateLinkedVar(interp, "objProg");
    if (!title.empty()) updateTitle(title);
}

void Persistence::updateTitle(const std::string& title)
{
    // No title change at 0 or below: updateProgress(0, title) leaves the title as it was, while a
    // call with 5 has already stored the 5 and changes it.
    if (!(objProg > 0.0)) return;
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"Dialog::configure", ".objProgress", "-title", progressTitle(title)});
}

void Persistence::killProgress()
{
    if (!progressDisabled) {
        if (Tcl_Interp* interp = programInterp()) evalWords(interp, {"destroy", ".objProgress"});
    }
    // Marks the progress as ended for all objects until the next createProgress.
    objProg = -1.0;
}
