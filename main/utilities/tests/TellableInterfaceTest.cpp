#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <tcl.h>

namespace {

/// A receiver with two words of its own, which records what it ran.
class Receiver : public Addressable {
public:
    explicit Receiver(const std::string& name) : Addressable(name) {}

    int perform(int argc, const char** argv, Tcl_Interp* interp) override
    {
        if (argc > 0 && std::strcmp(argv[0], "say") == 0) {
            std::string words;
            for (int i = 1; i < argc; ++i) words += std::string(i > 1 ? " " : "") + argv[i];
            ran.push_back("say " + words);
            Tcl_SetObjResult(interp, Tcl_NewStringObj(words.c_str(), -1));
            return TCL_OK;
        }
        if (argc > 0 && std::strcmp(argv[0], "fail") == 0) {
            ran.push_back("fail");
            Tcl_AppendResult(interp, "failed", (char*)nullptr);
            return TCL_ERROR;
        }
        return Addressable::perform(argc, argv, interp);
    }
    int list(Tcl_Interp* interp) override
    {
        Tcl_AppendResult(interp, "say fail ", (char*)nullptr);
        return Addressable::list(interp);
    }

    std::vector<std::string> ran;
};

class TellProtocol : public ::testing::Test {
protected:
    TellProtocol() : interp(Tcl_CreateInterp()), receiver("receiver")
    {
        getRootAddress()->addChild(receiver.getAddress());
    }
    ~TellProtocol() override { Tcl_DeleteInterp(interp); }

    int tell(std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return receiver.perform((int)words.size(), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp;
    Receiver receiver;
};

TEST_F(TellProtocol, BaseWordsAnswerThroughTheFullAddress)
{
    EXPECT_EQ(TCL_OK, tell({"getName"}));
    EXPECT_EQ(".receiver", result());

    Tcl_SetResult(interp, (char*)"stale", TCL_STATIC);
    const char* words[] = {"list"};
    EXPECT_EQ(TCL_OK, receiver.perform(1, words, interp));
    EXPECT_EQ("say fail getName list :<cmd>&<cmd>...", result()) << "list empties the result first";

    EXPECT_EQ(TCL_ERROR, tell({"nonsense", "1"}));
    EXPECT_EQ("Unrecognized command sent to .receiver: nonsense\nUse 'list' to list valid commands.",
              result());

    EXPECT_EQ(TCL_ERROR, tell({}));
    EXPECT_EQ("Empty command sent to .receiver", result());
}

TEST_F(TellProtocol, BatchesRunThroughTheReceiversOwnWords)
{
    EXPECT_EQ(TCL_OK, tell({":", "say", "a", "b", "&", "say", "c"}));
    EXPECT_EQ((std::vector<std::string>{"say a b", "say c"}), receiver.ran);
    EXPECT_EQ("c", result());

    receiver.ran.clear();
    EXPECT_EQ(TCL_ERROR, tell({":", "fail", "&", "say", "c"}));
    EXPECT_EQ(std::vector<std::string>{"fail"}, receiver.ran) << "a failure ends the batch";
    EXPECT_EQ("failed", result());

    struct Case {
        std::vector<const char*> words;
        std::vector<std::string> ran;
        std::string result;
    };
    const Case endings[] = {
        {{":", "say", "a", "&"}, {"say a"}, "aEmpty command sent to .receiver"},
        {{":"}, {}, "Empty command sent to .receiver"},
        {{":", "&", "say", "a"}, {}, "Empty command sent to .receiver"},
    };
    for (const Case& c : endings) {
        receiver.ran.clear();
        EXPECT_EQ(TCL_ERROR, tell(c.words));
        EXPECT_EQ(c.ran, receiver.ran);
        EXPECT_EQ(c.result, result()) << "results are not emptied between commands";
    }
}

TEST(AddressableHtml, WritesTheAddressOrHomeless)
{
    Addressable homeless;
    std::stringstream out;
    homeless.getHtmlInfo(out, 2);
    EXPECT_EQ("<h2>Addressable:</h2>Homeless...<br>", out.str());

    Addressable named("a<b>&\"c\"");
    getRootAddress()->addChild(named.getAddress());
    std::stringstream page;
    named.getHtmlInfo(page, 3);
    EXPECT_EQ("<h3>Addressable:</h3>.a&lt;b&gt;&amp;&quot;c&quot;<br>", page.str());
}

TEST(AddressableHome, HomelessReceiversAnswerWithAnEmptyAddress)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Addressable homeless;
    const char* words[] = {"getName"};
    EXPECT_EQ(TCL_OK, homeless.perform(1, words, interp));
    EXPECT_STREQ("", Tcl_GetStringResult(interp));
    Tcl_DeleteInterp(interp);
}

} // namespace
