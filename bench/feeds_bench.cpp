// Speed of the navigation feeds on the public corpora of the repository,
// beside the reference decoder gpsdecode on the same files in the same run:
// a real AIS receiver log (repeated to 50 000 sentences) turned into
// targets in the running program's scene (made and moved), and through
// the bare decoder with no scene; the NMEA sentences of real GPS logs
// through the running program's GPS source into a vessel's track, and
// through the bare receiver; and AIS sentences offered to the running
// program over loopback at steady rates against the sentences it handled.
// gpsdecode's start-up is left out, as the program's is (its run on an
// empty input is taken off). Prints Markdown tables, each with the
// machine's load (/proc/loadavg) before and after.
//
//     feeds_bench [--data tests/data] [--ais-sentences 50000] [--passes 5]
//                 [--ships 10000] [--repeat-nmea 2000] [--rates 50,200,1000]
//                 [--seconds 5] [--parts ais,ships,nmea,loopback] [--small]
//
// Each row is the median of the passes; the sides take turns within each
// pass.
//
// --small: 500 AIS sentences, 200 ships, the NMEA logs 5 times, one pass,
// and 50 sentences a second offered for a second, to check that it runs.
//
// The program parts need an X display (Xvfb is fine).

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "SceneFiles.h"

using bench::median;
using bench::now;
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"
#include "feeds/Ais.h"
#include "feeds/Gps.h"
#include "utilities/Report.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <boost/filesystem.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// The sentence lines of a file (comments and blank lines left out), or
// only those that begin with the start character when one is given.
std::vector<std::string> sentencesOf(const fs::path& file, char start = '\0')
{
    std::vector<std::string> lines;
    std::ifstream in(file.string());
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && (start ? line[0] == start : (line[0] == '$' || line[0] == '!'))) lines.push_back(line);
    }
    return lines;
}

// Writes the lines, repeated, as one corpus file; answers its sentences.
long writeCorpus(const std::vector<std::string>& lines, int repeat, const fs::path& file)
{
    std::ofstream out(file.string(), std::ios::binary);
    for (int r = 0; r < repeat; ++r)
        for (const std::string& line : lines) out << line << "\r\n";
    return static_cast<long>(lines.size()) * repeat;
}

// Reads the corpus file and hands every line to the source, as a replay
// or a stream would: the seconds it took.
double feed(NmeaSource& source, const fs::path& file)
{
    const double start = now();
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    if (!in) return 0;
    std::fseek(in, 0, SEEK_END);
    std::string text(static_cast<std::size_t>(std::ftell(in)), '\0');
    std::rewind(in);
    text.resize(std::fread(&text[0], 1, text.size(), in));
    std::fclose(in);
    char* p = &text[0];
    char* end = p + text.size();
    while (p < end) {
        char* line = p;
        while (p < end && *p != '\n') ++p;
        *p = '\0';
        source.handleText(line, static_cast<std::size_t>(p - line));
        ++p;
    }
    return now() - start;
}

// Runs gpsdecode on the file, output discarded: the seconds it took, or a
// negative value when it cannot run.
double gpsdecode(const std::string& options, const fs::path& file)
{
    const std::string command = "gpsdecode " + options + " < '" + file.string() + "' > /dev/null 2>&1";
    const double start = now();
    const int status = std::system(command.c_str());
    const double seconds = now() - start;
    return (status == 0) ? seconds : -1;
}

bool haveGpsdecode()
{
    return std::system("command -v gpsdecode > /dev/null 2>&1") == 0;
}

std::string rate(double perSecond)
{
    char text[32];
    if (perSecond >= 1e6)
        std::snprintf(text, sizeof text, "%.2f M/s", perSecond / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f k/s", perSecond / 1e3);
    return text;
}

// The program loads a vessel whose source of the type ("ais" or "gps")
// preloads the corpus file, as a scene file asks: every report of an AIS
// file makes or moves a target in the scene, and every fix of a GPS file
// goes into the vessel's track, before the load returns; the object list
// then takes in the new entries. The seconds that took, and the AIS
// targets it made; a negative time when the program could not run.
double programReplay(const fs::path& corpus, const std::string& type, long& targets, double* bytesGrown = nullptr,
                     double* peakGrown = nullptr)
{
    ProgramRun run;
    std::ifstream in(corpus.string(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    run.write("work/corpus.log", bytes.str());
    run.write("work/scene.kyx", bench::preloadedVesselScene(type, "corpus.log"));
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + peakMemoryScript() + R"(
proc resident {} {
    set f [open /proc/self/status]; set s [read $f]; close $f
    regexp {VmRSS:\s+(\d+)} $s -> k
    return [expr {$k * 1024}]
}
whenReady {
    set before [resident]
    markPeak
    set start [clock microseconds]
    ky loadobject scene.kyx
    # The entries in the object list, which the next idle cycle would
    # make, are part of the load.
    kyObjectListUpdate
    set seconds [expr {([clock microseconds] - $start) / 1e6}]
    puts "seconds $seconds"
    puts "grown [expr {[resident] - $before}]"
    puts "peak [expr {[peakGrowth] * 1024}]"
    if {[catch {llength [ky posable list Object.AIS_Targets]} targets]} { set targets 0 }
    puts "targets $targets"
    ky exit
}
)");
    if (run.run({}, 300) != 0) return -1;
    std::map<std::string, std::string> lines = namedLines(run.out, ' ');
    targets = std::atol(lines["targets"].c_str());
    if (bytesGrown) *bytesGrown = std::atof(lines["grown"].c_str());
    if (peakGrown) *peakGrown = std::atof(lines["peak"].c_str());
    return lines.count("seconds") ? std::atof(lines["seconds"].c_str()) : -1;
}

// gpsdecode's work on the file, its start-up left out as the program's
// is: the run on the file less a run on an empty input, both through the
// same shell; negative when it cannot run. On a small file the start-ups
// of the two runs may differ by more than the work: a microsecond then.
double gpsdecodeWork(const std::string& options, const fs::path& file, double& startUp)
{
    startUp = gpsdecode(options, "/dev/null");
    const double whole = gpsdecode(options, file);
    return (startUp < 0 || whole < 0) ? -1 : std::max(whole - startUp, 1e-6);
}

// One table of a corpus: the program's own path (the running program
// preloading the file into a vessel's source), the bare receiver of the
// benchmark's process, and gpsdecode on the same file.
void printTable(const char* what, long count, const std::vector<std::pair<std::string, std::vector<double>>>& rows,
                const std::vector<double>& theirs)
{
    const double reference = theirs.empty() ? -1 : median(theirs);
    std::printf("| path | %s | KyronaX | rate | gpsdecode | rate | ratio |\n|---|---|---|---|---|---|---|\n", what);
    for (const auto& r : rows) {
        const double a = r.second.empty() ? -1 : median(r.second);
        if (a <= 0) {
            std::printf("| %s | %ld | did not run | | | | |\n", r.first.c_str(), count);
            bench::sideFailed(r.first + ": did not run");
            continue;
        }
        std::printf("| %s | %ld | %.3f s | %s |", r.first.c_str(), count, a, rate(count / a).c_str());
        if (reference <= 0) {
            std::printf(" not installed | | |\n");
            bench::sideFailed("gpsdecode did not run (gpsd-clients)");
        } else
            std::printf(" %.3f s | %s | %.2f× |\n", reference, rate(count / reference).c_str(), reference / a);
    }
}

// A real receiver log, its AIS sentences repeated to at least the count:
// through the running program into targets, through the bare decoder, and
// through gpsdecode.
void aisRates(const fs::path& data, const fs::path& dir, long atLeast, int passes)
{
    const std::vector<std::string> ais = sentencesOf(data / "ais" / "ais-nmea.log", '!');
    if (ais.empty()) {
        bench::sideFailed("No AIS receiver log in " + data.string());
        return;
    }
    const int repeat = static_cast<int>((atLeast + static_cast<long>(ais.size()) - 1) / static_cast<long>(ais.size()));
    const fs::path file = dir / "ais-corpus.txt";
    const long count = writeCorpus(ais, repeat, file);
    // The log once: what a load costs before the reports add up (the
    // scene's projection, the first targets).
    const fs::path once = dir / "ais-once.txt";
    writeCorpus(ais, 1, once);
    const bool reference = haveGpsdecode();
    const bool program = ProgramRun::available();
    std::printf("AIS: %zu sentences of ais-nmea.log repeated %d times; load before: %s\n\n", ais.size(), repeat,
                bench::loadAverages().c_str());

    std::vector<double> scene, sceneOnce, bare, theirs, theirStart;
    long targets = 0, targetsOnce = 0, decoded = 0;
    ReportSink previous = setReportSink([](Severity, const std::string&) {});
    for (int pass = 0; pass < passes; ++pass) {
        if (program) scene.push_back(programReplay(file, "ais", targets));
        if (program) sceneOnce.push_back(programReplay(once, "ais", targetsOnce));
        Ais receiver{fs::path()};
        bare.push_back(feed(receiver, file));
        decoded = receiver.getMessagesDecoded();
        double startUp = 0;
        if (reference) theirs.push_back(gpsdecodeWork("-c", file, startUp));
        theirStart.push_back(startUp);
    }
    setReportSink(previous);

    printTable("sentences", count,
               {{"targets made and moved in the program's scene (preloaded AIS source)", scene},
                {"bare AIS receiver in the benchmark's process, no scene", bare}},
               theirs);
    std::printf("\n%ld targets in the scene; %ld messages decoded a pass; gpsdecode's start-up, left out: %.3f s; "
                "load after: %s\n",
                targets, decoded, median(theirStart), bench::loadAverages().c_str());
    if (!sceneOnce.empty() && median(sceneOnce) > 0)
        std::printf("The program's load of the log once (%zu sentences, %ld targets): %.3f s.\n", ais.size(),
                    targetsOnce, median(sceneOnce));
    std::printf("\n");
}

// A generated log of many distinct ships, each reporting its position in
// turn a few times as it moves: every ship's first report makes its
// target, the later ones move it. Through the running program (with the
// resident memory it grew by, per target) and through gpsdecode.
void manyShips(const fs::path& dir, int ships, int reports, int passes)
{
    const fs::path file = dir / "ais-ships.txt";
    bench::writeShipsLog(file, ships, reports);
    const long count = static_cast<long>(ships) * reports;
    const bool reference = haveGpsdecode();
    const bool program = ProgramRun::available();
    std::printf("AIS: %d ships of a generated log, %d position reports each, every ship in turn; load before: %s\n\n",
                ships, reports, bench::loadAverages().c_str());
    std::vector<double> scene, grown, peak, theirs, theirStart;
    long targets = 0;
    for (int pass = 0; pass < passes; ++pass) {
        double g = 0, p = 0;
        if (program) {
            scene.push_back(programReplay(file, "ais", targets, &g, &p));
            grown.push_back(g);
            peak.push_back(p);
        }
        double startUp = 0;
        if (reference) theirs.push_back(gpsdecodeWork("-c", file, startUp));
        theirStart.push_back(startUp);
    }
    printTable("reports", count, {{"targets made and moved in the program's scene (preloaded AIS source)", scene}}, theirs);
    const double perTarget = targets > 0 && !grown.empty() ? median(grown) / targets : 0;
    const double peakPerTarget = targets > 0 && !peak.empty() ? median(peak) / targets : 0;
    const double seconds = scene.empty() ? 0 : median(scene);
    std::printf("\n%ld targets in the scene; resident memory grown by the load: %.1f MB (%.0f B a target), its peak "
                "%.1f MB (%.0f B a target); %.1f µs a report; gpsdecode's start-up, left out: %.3f s; load after: %s\n\n",
                targets, grown.empty() ? 0 : median(grown) / 1e6, perTarget, peak.empty() ? 0 : median(peak) / 1e6,
                peakPerTarget, count > 0 ? seconds * 1e6 / count : 0, median(theirStart), bench::loadAverages().c_str());
}

// The three gpsd receiver logs, repeated: through the running program's
// GPS source into a vessel's track, through the bare receiver, and
// through gpsdecode.
void nmeaRates(const fs::path& data, const fs::path& dir, int repeatNmea, int passes)
{
    std::vector<std::string> nmea;
    for (const char* log : {"bt451.log", "gp-320fw-2019-03-28.log", "gr8013-w.log"}) {
        std::vector<std::string> lines = sentencesOf(data / "nmea" / log);
        nmea.insert(nmea.end(), lines.begin(), lines.end());
    }
    const fs::path nmeaFile = dir / "nmea-corpus.txt";
    const long nmeaCount = writeCorpus(nmea, repeatNmea, nmeaFile);
    const bool reference = haveGpsdecode();
    const bool program = ProgramRun::available();
    std::printf("NMEA: the sentences of the three gpsd logs repeated %d times; load before: %s\n\n", repeatNmea,
                bench::loadAverages().c_str());

    std::vector<double> scene, bare, theirs, theirStart;
    long parsed = 0, unused = 0;
    // Messages are caught, not printed: the corpora hold sentences the
    // receivers refuse on purpose.
    ReportSink previous = setReportSink([](Severity, const std::string&) {});
    for (int pass = 0; pass < passes; ++pass) {
        if (program) scene.push_back(programReplay(nmeaFile, "gps", unused));
        Gps gps{fs::path()};
        bare.push_back(feed(gps, nmeaFile));
        parsed = gps.getFixCount();
        double startUp = 0;
        if (reference) theirs.push_back(gpsdecodeWork("-m", nmeaFile, startUp));
        theirStart.push_back(startUp);
    }
    setReportSink(previous);

    printTable("sentences", nmeaCount,
               {{"fixes into a vessel's track in the program's scene (preloaded GPS source)", scene},
                {"bare GPS receiver in the benchmark's process, no scene", bare}},
               theirs);
    std::printf("\n%ld GPS fixes a pass; gpsdecode's start-up, left out: %.3f s; load after: %s\n\n", parsed,
                median(theirStart), bench::loadAverages().c_str());
}

// Offers AIS sentences at a steady rate to a running program whose vessel
// logs every sentence its AIS source handles; counts the logged ones.
void loopbackRates(const std::vector<int>& rates, double seconds)
{
    if (!ProgramRun::available()) {
        bench::sideFailed("The loopback measurement needs a display and the built program.");
        return;
    }
    std::printf("| offered | sent | handled while sending | handled in all | handled / offered |\n|---|---|---|---|---|\n");
    for (int perSecond : rates) {
        ProgramRun run;
        const int port = freeLoopbackUdpPorts(1)[0];
        run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\"><Source type=\"ais\" udp=\"1\" port=\"" + std::to_string(port) + "\" logfile=\"ais.log\"/></Object></KY>");
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    ky loadobject scene.kyx
    close [open ready w]
    proc waitDone {} {
        if {[file exists done]} { after 1000 {ky exit} } else { after 50 waitDone }
    }
    waitDone
}
)");
        long sent = 0;
        std::thread sender([&] {
            const fs::path ready = run.path("work/ready");
            for (int i = 0; i < 600 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            kyrx::UDPSocket socket;
            const kyrx::IPSocket::Address to("LOOPBACK", port);
            const double start = now();
            const long total = static_cast<long>(perSecond * seconds);
            for (long i = 0; i < total; ++i) {
                // A hundred ships, each reporting in turn.
                const std::string sentence = nmeaSentence(
                    "!AIVDM,1,1,,A," + aisPositionReport(200000000 + i % 100, -70 + 0.001 * (i % 100), 43, 50, 900, 90) + ",0");
                const double due = start + i / static_cast<double>(perSecond);
                while (now() < due) std::this_thread::sleep_for(std::chrono::microseconds(200));
                socket.SendTo(sentence, to);
                ++sent;
            }
            run.write("work/done", "");
        });
        const int status = run.run({}, seconds + 60);
        sender.join();
        // The sentences of the log and their stamps (scene seconds).
        std::istringstream log(run.read("work/ais.log"));
        std::string line;
        std::vector<double> stamps;
        double stamp = 0;
        while (std::getline(log, line)) {
            if (line.compare(0, 7, "@KYTIM,") == 0)
                stamp = std::atof(line.c_str() + 7);
            else if (!line.empty() && line[0] == '!')
                stamps.push_back(stamp);
        }
        long during = 0;
        if (!stamps.empty())
            for (double s : stamps) during += s <= stamps.front() + seconds;
        std::printf("| %d/s | %ld | %ld (%.0f/s) | %zu | %.0f %% |\n", perSecond, sent, during, during / seconds,
                    stamps.size(), sent ? 100.0 * stamps.size() / sent : 0.0);
        if (status != 0 || stamps.empty())
            bench::sideFailed("the program offered " + std::to_string(perSecond) + "/s " +
                              (status != 0 ? "ended with status " + std::to_string(status) : "handled none") + "\n" +
                              run.err);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = bench::smallSize(argc, argv);
    fs::path data = fs::path(KYRONAX_TESTDATA_DIR);
    long aisSentences = small ? 500 : 50000;
    int passes = small ? 1 : 5;
    int repeatNmea = small ? 5 : 2000;
    std::vector<int> rates = small ? std::vector<int>{50} : std::vector<int>{50, 200, 1000};
    double seconds = small ? 1 : 5;
    int ships = small ? 200 : 10000;
    std::string parts;
    bench::Options()
        .value("--data", "folder", "the test data (tests/data)", [&](const char* v) { data = v; })
        .value("--ais-sentences", "n", "AIS sentences, the log repeated to as many",
               [&](const char* v) { aisSentences = std::atol(v); })
        .value("--passes", "n", "passes of each row", [&](const char* v) { passes = std::max(1, std::atoi(v)); })
        .value("--repeat-nmea", "n", "times the NMEA logs are repeated", [&](const char* v) { repeatNmea = std::atoi(v); })
        .value("--parts", "ais,ships,nmea,loopback", "the parts run (all by default)", [&](const char* v) { parts = v; })
        .value("--ships", "n", "ships of the generated log", [&](const char* v) { ships = std::atoi(v); })
        .value("--seconds", "s", "seconds of each loopback rate", [&](const char* v) { seconds = std::atof(v); })
        .value("--rates", "n,...", "loopback rates, sentences a second", [&](const char* v) { rates = bench::numbers<int>(v); })
        .take(argc, argv);
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("kyronax-feeds-%%%%%%");
    fs::create_directories(dir);
    auto wanted = [&parts](const char* part) { return parts.empty() || parts.find(part) != std::string::npos; };
    if (wanted("ais")) aisRates(data, dir, aisSentences, passes);
    if (wanted("ships") && ships > 0) manyShips(dir, ships, 5, passes);
    if (wanted("nmea")) nmeaRates(data, dir, repeatNmea, passes);
    if (wanted("loopback")) {
        std::printf("Loopback: load before: %s\n\n", bench::loadAverages().c_str());
        loopbackRates(rates, seconds);
        std::printf("\nLoad after: %s\n", bench::loadAverages().c_str());
    }
    fs::remove_all(dir);
    return bench::exitStatus();
}
