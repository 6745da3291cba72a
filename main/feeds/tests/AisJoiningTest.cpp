// The AIS receiver's joining of messages in several parts, without a
// scene: a message whose later parts never come gives way to others.
#include "feeds/Ais.h"

#include "testsupport/NmeaSentence.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <string>

namespace {

class Receiver : public Ais {
public:
    Receiver() : Ais(boost::filesystem::path()) {}
    void feed(std::string text) { handleText(&text[0], text.size()); }
};

// The two parts of a static report, from the station the tag block names.
std::string part(int station, int number)
{
    const std::string body = number == 1
        ? "!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0"
        : "!AIVDM,2,2,3,A,00000000000,2";
    return nmeaSentence("\\s:r" + std::to_string(station), false) + "\\" + nmeaSentence(body);
}

// A first part whose last part is lost is given up when a new message in
// parts begins: after joiningLifetime AIS sentences of one part, or when
// maxJoining messages of other stations wait besides it. The new message
// is joined, and the loss said once.
TEST(AisJoining, AMessageWhosePartsStopComingGivesWayToTheNext)
{
    const std::string report = nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(271010059, -70, 43, 100, 900, 45) + ",0");
    for (bool byAge : {true, false}) {
        SCOPED_TRACE(byAge ? "given up by its age" : "given up for the messages waiting");
        ReportCatcher messages;
        Receiver ais;
        ais.feed(part(1, 1));
        if (byAge) {
            for (long i = 0; i <= Ais::joiningLifetime; ++i) ais.feed(report);
        } else {
            for (std::size_t i = 1; i < Ais::maxJoining; ++i) ais.feed(part(100 + static_cast<int>(i), 1));
            EXPECT_EQ(Ais::maxJoining, ais.getMessagesJoining());
        }
        const long decoded = ais.getMessagesDecoded();
        ais.feed(part(2, 1));
        ais.feed(part(2, 2));
        EXPECT_EQ(decoded + 1, ais.getMessagesDecoded());
        EXPECT_EQ(5, ais.getLastType());
        ais.feed(part(1, 2));
        EXPECT_EQ(decoded + 1, ais.getMessagesDecoded()) << "the message given up stays so";
        EXPECT_EQ(1, messages.count("never all arrived")) << messages.all();
    }
}

} // namespace
