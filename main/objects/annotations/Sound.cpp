// The sound marker: its scene attributes, the interval that starts and
// stops it with the scene clock, its marker, its samples for the output
// stream and for movies, and the one output stream of the process.
#include "objects/annotations/Sound.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectType.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneFile.h"
#include "objects/annotations/SoundMixer.h"
#include "objects/annotations/WaveFile.h"
#include "objects/glyphs/Solids.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/CommandWords.h"
#include "utilities/Report.h"

#include "utilities/XmlElement.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

boost::shared_ptr<Sound::OutDevice> Sound::device;

namespace {

typedef kyrx::xml::Base<rapidxml::xml_attribute<char>> XmlAttribute;

const int channels = 2;

// A number attribute; the field keeps its value when the text is no number.
template <class T>
void readNumber(const XmlAttribute& a, T& field)
{
    const std::string text = a.Value();
    const char* end = nullptr;
    const double v = parseDouble(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(v)) field = static_cast<T>(v);
}

int playWord(Sound& s, const CommandWords& words)
{
    s.play();
    return words.answer("");
}

int stopWord(Sound& s, const CommandWords& words)
{
    s.stop();
    return words.answer("");
}

const CommandTable<Sound>& soundWords()
{
    static const CommandTable<Sound> words{{"play", 0, -1, "usage: play", playWord}, {"stop", 0, -1, "usage: stop", stopWord}};
    return words;
}

[[maybe_unused]] const bool soundWordsListed = enrolWords("Sound", &soundWords);

} // namespace

// --- the output stream ---------------------------------------------------------

Sound::OutDevice::OutDevice() : sampleRate(0)
{
    Stream::DefaultOutputParameters output;
    output.SetChannelCount(channels);
    stream.Open(Stream::Format(Stream::Parameters(), output, WaveFile::rate), this);
    stream.Start();
    sampleRate = stream.GetSampleRate();
    ReportLine(Severity::Info) << "Audio output: " << sampleRate << " Hz";
}

Sound::OutDevice::~OutDevice()
{
    try {
        stream.Stop();
    } catch (...) {
    }
}

bool Sound::OutDevice::ProduceData(float* out, unsigned long frames)
{
    SoundMixer::instance().fillStream(out, frames);
    return true;
}

void Sound::openOutput()
{
    static bool tried = false;
    if (tried) return;
    tried = true;
    try {
        device.reset(new OutDevice);
    } catch (const kyrx::Exception& e) {
        device.reset();
        static ReportOnce once;
        once.report("audio output", Severity::Warning,
                    std::string("Audio output: unavailable (") + e.what() + "); sounds play silently.");
    }
}

// --- the object ----------------------------------------------------------------

Sound::Sound()
    : Object(1, 517), playing(0), startTime(0), endTime(0), hasInterval(true), position(0), lastIdleTime(0),
      playStartTime(0), pointSize(0), sphereSize(0), color{1, 1, 1}, volume(1), streamFrame(0), movieFrame(0)
{
    openOutput();
    ReportLine(Severity::Info) << "created Sound with id: " << GetId();
}

Sound::~Sound()
{
    SoundMixer::instance().remove(this);
}

namespace {

const char* const soundMenu =
    "{{Attributes} {attribute panel show} {} {} {Hide} hide {show} show {Wireframe} {wireframe 1} "
    "{Solid} {wireframe 0} {Allow Edit} {edit 1} {DisallowEdit} {edit 0} {Goto} goto {hud on} "
    "{hud 1} {hud off} {hud 0} {Play} play {Stop} stop }";

} // namespace

void Sound::registerType() { ObjectType<Sound>::registerAs("Sound", "", soundMenu); }

ObjectRegistrationEntry* Sound::getRegistrationEntry() { return ObjectType<Sound>::entry(); }

int Sound::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (soundWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int Sound::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, soundWords().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}

Object* Sound::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    if (!Object::LoadXML(node, dir, file)) return nullptr;
    if (!node) return this;
    struct Read {
        const XmlAttribute& a;
        const boost::filesystem::path& dir;
    };
    using R = const Read&;
    static const AttributeTable<Sound, Read> attributes{
        {"wavfile", [](Sound& s, R r) { s.loadSound(SceneFile::ResolvePart(r.dir, r.a.Value())); }},
        {"spheresize", [](Sound& s, R r) { readNumber(r.a, s.sphereSize); }},
        {"pointsize", [](Sound& s, R r) { readNumber(r.a, s.pointSize); }},
        {"color",
         [](Sound& s, R r) {
             std::istringstream in(r.a.Value());
             in.imbue(std::locale::classic());
             for (float& c : s.color)
                 if (!(in >> c)) break;
         }},
        {"volume", [](Sound& s, R r) { readNumber(r.a, s.volume); }},
        {"endtime", [](Sound& s, R r) { readNumber(r.a, s.endTime); }},
    };
    for (XmlAttribute a = node.GetFirstAttribute(); a; a.Next()) attributes.read(*this, a.Name(), Read{a, dir});
    if (XmlAttribute a = node.GetFirstAttribute("starttime"))
        readNumber(a, startTime);
    else
        hasInterval = false;
    // The scene's extent takes in the marker and the time it plays.
    bbox.set(GetPosition());
    if (hasInterval) bbox.expandTime(startTime, endTime);
    return this;
}

void Sound::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    Object::SaveXMLattributes(element, dir);
    if (!soundFile.empty()) element.set("wavfile", SceneFile::SavedName(dir, soundFile).string());
    element.set("spheresize", sphereSize);
    element.set("pointsize", pointSize);
    element.setNumbers("color", color, 3);
    element.set("volume", volume);
    if (hasInterval) {
        element.set("starttime", startTime);
        element.set("endtime", endTime);
    }
}

bool Sound::loadSound(const boost::filesystem::path& path)
{
    std::string problem;
    std::shared_ptr<const std::vector<float>> decoded = WaveFile::loadShared(path, problem);
    if (!decoded) {
        ReportLine(Severity::Error) << "Sound: " << path.string() << " refused: " << problem << ".";
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(SoundMixer::instance().lock());
        samples.swap(decoded);
        streamFrame = movieFrame = 0;
    }
    soundFile = path;
    SoundMixer::instance().add(this);
    return true;
}

void Sound::play()
{
    std::lock_guard<std::mutex> hold(SoundMixer::instance().lock());
    streamFrame = movieFrame = 0;
    playStartTime = lastIdleTime;
    position = 0;
    playing = 1;
}

void Sound::stop()
{
    playing = 0;
}

void Sound::Unload()
{
    stop();
    SoundMixer::instance().remove(this);
    Object::Unload();
}

void Sound::Idle(double t)
{
    if (garbage) return;
    if (startTime <= t && t <= endTime) {
        if (!playing) play();
    } else if (hasInterval) {
        if (playing) stop();
    }
    lastIdleTime = t;
    if (playing) position = std::max(0.0, t - startTime);
    Object::Idle(t);
}

int Sound::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (action == 4) {
        if (playing)
            stop();
        else
            play();
    }
    return Object::pickAction(action, info, names, count);
}

void Sound::mix(float* out, std::size_t frames, std::size_t& cursor)
{
    if (!playing || !samples) return;
    const std::size_t total = samples->size() / channels;
    const std::size_t n = cursor < total ? std::min(frames, total - cursor) : 0;
    const float* in = samples->data() + cursor * channels;
    for (std::size_t i = 0; i < n * channels; ++i) out[i] += in[i] * volume;
    cursor += frames;
}

void Sound::mixStream(float* out, unsigned long frames) { mix(out, frames, streamFrame); }

void Sound::mixMovie(float* out, std::size_t frames) { mix(out, frames, movieFrame); }

void Sound::fillBuffer(float* out, unsigned long frames)
{
    std::fill(out, out + frames * channels, 0.0f);
    std::lock_guard<std::mutex> hold(SoundMixer::instance().lock());
    mixStream(out, frames);
}

void Sound::fillBuffer(std::vector<short>& buffer, double& time, double)
{
    std::vector<float> mixed(buffer.size() / channels * channels, 0.0f);
    {
        std::lock_guard<std::mutex> hold(SoundMixer::instance().lock());
        mixMovie(mixed.data(), mixed.size() / channels);
    }
    std::fill(buffer.begin(), buffer.end(), 0);
    SoundMixer::toShorts(mixed, buffer);
    time += static_cast<double>(buffer.size()) / (channels * WaveFile::rate);
}

bool Sound::haveCurrentSound() { return SoundTrack::haveCurrentSound(); }

void Sound::fillBufferFromCurrent(std::vector<short>& buffer, double& time, double scale)
{
    SoundTrack::fillBufferFromCurrent(buffer, time, scale);
}

void Sound::setRecording(int flag) { SoundTrack::setRecording(flag); }

void Sound::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.colour(color[0], color[1], color[2]);
    if (pointSize != 0) {
        state.pointSize(pointSize);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
    if (sphereSize != 0) solids::sphere(sphereSize, 10, 10);
}

void Sound::ShowInfo(unsigned* names, int count)
{
    if (Scene3D* scene = Scene3D::mainScene) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        if (playing)
            text << "Playing: Now at " << position << " of " << endTime - startTime << " seconds.\n";
        else
            text << "Not playing.\n";
        scene->appendInfo(text.str(), false);
    }
    Object::ShowInfo(names, count);
}
