// Keyword files: an object read from its file and written into one, with
// the keywords every such file may carry.
#include "engine/model/ObjectKeywords.h"

#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>

int ObjectKeywords::load()
{
    if (object.Open(boost::filesystem::path())) return 1;
    int result = object.readFrom(object.GetReadFile());
    object.Close();
    object.registerLabel();
    return result;
}

int ObjectKeywords::read()
{
    bool any = false;
    return readLines(any);
}

int ObjectKeywords::readSomething()
{
    bool any = false;
    const int result = readLines(any);
    if (result != 0 || any) return result;
    ReportLine(Severity::Error) << object.getClassName() << " file " << object.filename.string()
                                << " holds no keyword lines: nothing loaded";
    return 1;
}

int ObjectKeywords::readLines(bool& any)
{
    ReportLine(Severity::Notice) << "Loading " << object.filename.string() << " ...";
    while (char** line = object.NextLine(0, 0)) {
        any = true;
        int index = object.Lookup(line[0], 1, 0);
        if (index < 0) return 1;
        int result = object.processField(index, line);
        if (result == 1) return 1;
        if (result == -1) return 0;
    }
    return 0;
}

int ObjectKeywords::processField(int keyword, char** line)
{
    switch (keyword) {
    case Project:
        ReportLine(Severity::Error) << projectRefusal(line ? line[0] : nullptr);
        return 1;
    case SpatialReference: {
        std::string text;
        for (int i = 1; i < object.getNumFields() && line[i]; ++i) text += (i > 1 ? " " : "") + std::string(line[i]);
        kyrx::ogr::SpatialReference& reference = object.spatialReference;
        reference.reset();
        reference.init();
        if (reference.SetFromUserInput(text) != OGRERR_NONE) {
            ReportLine(Severity::Warning) << "Unusable SPATIAL_REFERENCE \"" << text << "\" in "
                                          << object.filename.string() << ": it is read without one";
            reference.reset();
        }
        // A scene without one takes it once the object is loaded.
        object.tellOwnReferenceUnlikeScene();
        return 0;
    }
    case LocalOrigin: {
        // An origin that is no finite number (a, nan) would place the
        // object elsewhere than the file says; a number left out reads as 0,
        // but a line that gives none places nothing.
        if (object.getNumFields() < 2) {
            ReportLine(Severity::Error) << object.lastLineName() << " holds " << line[0]
                                        << " without a number: the file is not loaded";
            return 1;
        }
        for (int i = 1; i <= 3 && i < object.getNumFields(); ++i) {
            double value;
            if (!line[i] || finiteNumberWord(line[i], value)) continue;
            ReportLine(Severity::Error) << Persistence::wordRefusal(object.lastLineName(), line[0], line[i],
                                                                    "a finite number")
                                        << ": the file is not loaded";
            return 1;
        }
        int count = 1;
        double xyz[3];
        object.ConvertDoublePoint(xyz, count, object.reversedXY != 0);
        if (object.getNumFields() > 4 && line[4] && std::strcmp(line[4], "IN") == 0) {
            ReportLine(Severity::Error) << "IN ... not longer supported, use SPATIAL_REFERENCE";
            return 1;
        }
        object.SetPosition(xyz[0], xyz[1], xyz[2]);
        return -1;
    }
    case ReversedXY:
        object.reversedXY = 1;
        return 0;
    case Degradation: {
        if (object.getNumFields() < 2 || !line[1]) return 1;
        int index = object.Lookup(line[1], 1, 0);
        if (index < 0) return 1;
        object.degradation = index;
        return 0;
    }
    default:
        ReportLine(Severity::Notice) << "Invalid keyword " << (line && line[0] ? line[0] : "");
        return 1;
    }
}

bool ObjectKeywords::isNumberWord(const char* word)
{
    return word && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' || word[0] == '-' ||
                    word[0] == '.');
}

std::string ObjectKeywords::projectRefusal(const char* word)
{
    if (isNumberWord(word))
        return std::string("Number ") + word +
               " where a keyword is expected: the keywords end with LOCAL_ORIGIN, and the numbers come after it";
    return "PROJECT no longer supported, use SPATIAL_REFERENCE";
}

int ObjectKeywords::save()
{
    boost::filesystem::path target = object.filename;
    if (target.empty()) {
        const std::string& label = object.label;
        ObjectRegistrationEntry* entry = object.getRegistrationEntry();
        std::string className = entry ? entry->className : object.getClassName();
        std::string extension = entry ? entry->extension : std::string();
        // A short piece of the label tells default-named files apart.
        size_t run = 0;
        while (run < label.size() && std::isalnum(static_cast<unsigned char>(label[run]))) ++run;
        std::string piece = run > 1 ? "_" + label.substr(0, std::min<size_t>(run, 6) - 1) : "";
        for (int counter = 0;; ++counter) {
            boost::filesystem::path candidate =
                boost::filesystem::current_path() /
                (className + formatC("%4d", counter) + piece + "." + extension);
            boost::system::error_code error;
            if (!boost::filesystem::exists(candidate, error)) {
                target = candidate;
                break;
            }
        }
        object.SetFilename(target);
    }
    if (object.OpenWrite(target)) return 1;
    int result;
    {
        CLocaleScope scope;
        // A type without a name of its own reads its keywords from the
        // first line on (SkipToBegin looks for no BEGIN line): it writes none.
        if (object.GetType() && object.GetType()[0])
            std::fprintf(object.GetWriteFile(), "BEGIN %s %d.%d\n", object.GetType(), object.GetVersion(),
                         object.GetRevision());
        result = object.writeTo(object.GetWriteFile());
    }
    // The file written takes the place of the one saved only when it is
    // whole. A save that could not write everything fails at the commit,
    // which says why and leaves the file as it was; so does one that the
    // type refused (and told of).
    if (result != 0 && !std::ferror(object.GetWriteFile()))
        object.CloseWrite();
    else
        result = object.CommitWrite();
    if (result == 0) object.setEdited(0);
    return result;
}

int ObjectKeywords::write(std::FILE* file)
{
    CLocaleScope scope;
    const int degradation = object.degradation;
    if (degradation != On)
        std::fprintf(file, "%s %s\n", object.Keyword(Degradation),
                     object.Keyword(degradation) ? object.Keyword(degradation) : "");
    PosableStateBase* posable = object.posable;
    kyrx::Point<double> p = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>();
    std::fprintf(file, "%s %.6f %.6f %.6f\n", object.Keyword(LocalOrigin), p[0], p[1], p[2]);
    return 0;
}
