#ifndef KYRX_UTILITIES_PERSISTENCE_H
#define KYRX_UTILITIES_PERSISTENCE_H

#include "kyrx/ReplacingFile.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <memory>
#include <string>

/// Reader and writer of the line-oriented keyword text files: owns an
/// object's file name, label and unique id, finds and checks the header line
/// ("BEGIN", the type, version.revision), splits lines into fields with
/// comments and quoted strings, maps a line's first field to an index of the
/// type's keyword table and converts fields to numbers, points and colours.
/// It also drives the one load-progress dialog of the interface.
///
/// Lines are read at most 99,999 characters at a time; CR LF line ends read
/// like LF. Numbers are read in the "C" locale.
class Persistence {
public:
    static const int maxFields = 20;
    static constexpr int lineLength = 100000;

    Persistence();
    virtual ~Persistence();
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    /// Stores the label; true.
    virtual bool SetLabel(const std::string& label);

    // Setup
    void SetTypeAndVersion(const char* type, int version, int revision);
    /// The table ends with an empty string or a null pointer.
    void SetKeywordTable(const char* const* table);
    const char* const* GetKeywordTable() const { return keywordTable; }
    const char* GetType() const { return type; }
    int GetVersion() const { return version; }
    int GetRevision() const { return revision; }
    int GetId() const { return id; }
    /// The table entry at the index, or null outside the table.
    const char* Keyword(int index) const;
    int GetNumKeywords() const { return numKeywords; }

    // Names
    /// Stores the path; 1 when it is empty, else 0. An empty label becomes
    /// the file's leaf name.
    int SetFilename(const boost::filesystem::path& path);
    const boost::filesystem::path& GetFilename() const { return filename; }
    const boost::filesystem::path& GetSaveFilename() const;
    std::string GetLabel() const { return label; }
    /// Every "." and blank of the label becomes "_".
    void SanitizeLabel();

    // Files: 0 on success, 1 on failure (with a message on the error stream).
    int Open(const boost::filesystem::path& path);
    int OpenRead(const boost::filesystem::path& path);
    /// Opens the writing of a save: what is written goes into a new file
    /// beside the one saved, which CommitWrite puts in its place whole
    /// (kyrx::ReplacingFile); until then the file saved is as it was.
    int OpenWrite(const boost::filesystem::path& path);
    /// OpenWrite that puts its message into `failure` instead of the error
    /// stream, for a caller that tells it in its own way.
    int OpenWrite(const boost::filesystem::path& path, std::string& failure);
    /// Ends the writing: the file written takes the place of the file saved.
    /// 1 when a write, the flush or the close failed, with "Can't save,
    /// error writing file: <file>: <reason>" in failure; the file saved is
    /// then as it was.
    int CommitWrite(std::string& failure);
    /// CommitWrite that reports its message on the error stream.
    int CommitWrite();
    void Close();
    void CloseRead();
    /// Ends the writing without its commit: what was written is dropped and
    /// the file saved is left as it was.
    void CloseWrite();
    std::FILE* GetReadFile() const { return files ? files->readFile : nullptr; }
    std::FILE* GetWriteFile() const { return files ? files->writeFile : nullptr; }
    int SkipToBegin();
    /// Accepts a version text older than or equal to this reader's.
    bool VersionOK(const char* text) const;
    void ShareWith(Persistence* other);
    void BreakShare();

    // Lines and fields
    /// The fields of the next line that has any, or null at the end of the
    /// file or after an error on the line.
    char** NextLine(unsigned char checkKeyword = 0, unsigned char upcase = 0);
    /// Splits one line into the fields; null when it has none. status: 0 ok,
    /// 1 unknown first keyword, 2 too many fields, 3 unmatched quote, 4
    /// quoted literal too long, 5 failed to read on.
    char** Parse(const char* text, int& status, unsigned char checkKeyword,
                 unsigned char verbose, unsigned char upcase);
    int getNumFields() const { return files && files->fields ? files->numFields : 0; }
    char** GetFields() const { return files ? files->fields : nullptr; }
    /// The keyword index of a word; 0 for a word that begins like a number;
    /// -1 when it is not in the table.
    int Lookup(const char* word, unsigned char verbose, unsigned char ignoreCase) const;
    static const char* EatWhite(const char* text);
    void DeleteFields();
    /// Hands the field over (free it with std::free); leaves null in its place.
    char* ReleaseField(int index);
    /// A malloc'd copy of the text (null for null).
    static char* strdupp(const char* text);

    // Field conversions
    int ConvertInt(int& count, int skip = 0);
    int ConvertIntAt(int index, int skip = 0) const;
    float ConvertFloat(int& count, int skip = 0);
    float ConvertFloatAt(int index, int skip = 0) const;
    double ConvertDouble(int& count, int skip = 0);
    void ConvertFloatPoint(float xyz[3], int& count, bool swap = false, int skip = 0);
    void ConvertDoublePoint(double xyz[3], int& count, bool swap = false, int skip = 0);
    void ConvertFloatColor(unsigned char rgba[4], int& count, int skip = 0);
    void Convert255Color(unsigned char rgba[4], int& count, int skip = 0);
    void ConvertFloatColor3(unsigned char rgb[3], int& count, int skip = 0);
    static void WriteFloatColor(std::FILE* out, const unsigned char rgba[4],
                                unsigned char forceAlpha);
    /// The refusal of a header word that does not read as the number its
    /// keyword stands for: "<line> holds <keyword> "<word>", which is not
    /// <kind>", where line is "Line <n> of <file>" (lastLineName).
    static std::string wordRefusal(const std::string& line, const char* keyword, const char* word,
                                   const std::string& kind);

    // The progress dialog
    void createProgress(const std::string& title = std::string());
    void updateProgress(double percent, const std::string& title = std::string());
    void updateTitle(const std::string& title);
    void killProgress();
    void disableProgress() { progressDisabled = 1; }

    static int& nextid;
    static double& objProg;

protected:
    /// The leaf name of the file, for messages.
    std::string leafName() const;
    /// The text of the field at the index from the offset, or null.
    const char* fieldText(int index, int skip) const;
    /// Reads one line (without its line end) into line; false at the end.
    bool readLine(std::string& line, bool& failed);
    /// Whether the line read last was longer than a line read may be: it
    /// holds the first lineLength - 1 characters, and the rest of the line
    /// comes as the next one.
    bool lastLineCut() const { return files && files->lastCut; }
    /// The line of the file, counted from 1, that the line read last
    /// stands on (0 without a file). Lines are counted on from the last
    /// call, so that a reader that asks after every record counts its file
    /// once.
    int lineOfLastRead();
    /// "Line <n> of <file>" for the line read last, as messages name it.
    std::string lastLineName();
    bool VerifyTypeAndVersion();
    std::string progressTitle(const std::string& title) const;

    /// The open files and the fields of the line read last, made when a
    /// file is first opened or a line parsed: most objects never read one.
    struct Files {
        std::FILE* readFile = nullptr;
        std::FILE* writeFile = nullptr;
        /// The file being saved, owned by the writer (a sharer borrows its
        /// stream).
        std::unique_ptr<kyrx::ReplacingFile> replacing;
        char** fields = nullptr;
        int numFields = 0;
        bool sharing = false;
        /// The line ends counted before offset countedTo of the file.
        long countedTo = 0;
        int lineEnds = 0;
        bool endsLine = false;
        bool lastCut = false;
        void restartLines()
        {
            countedTo = 0;
            lineEnds = 0;
            endsLine = false;
        }
    };
    Files& ensureFiles();
    /// Lets the state go once it holds no file, field or share.
    void releaseIdleFiles();

    std::unique_ptr<Files> files;
    const char* const* keywordTable;
    const char* type;
    boost::filesystem::path filename;
    /// Where the last save went, once there was one.
    std::unique_ptr<boost::filesystem::path> saveFilename;
    std::string label;
    int id;
    int progressDisabled;
    int version;
    int revision;
    int numKeywords;
    unsigned char binaryFile;
    /// The type holds its whole file in memory to read it: a file larger
    /// than a file read whole may be is refused when it is opened.
    unsigned char readsWhole;
};

#endif
