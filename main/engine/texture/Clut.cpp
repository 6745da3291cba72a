/*
 * Maps values to colours through a sorted, doubly linked list of nodes and applies the result as a
 * one-dimensional texture. AddNode, ReAddNode and Delete keep the order and the extents but leave
 * the texels alone; Build then samples the list into the pixel buffer, raises its version, uploads
 * it and announces changed extents. Both forms of Enable build an unbuilt table and otherwise bind
 * the current context's texture, refreshing it when its version is behind. The table owns its
 * nodes, so a pointer to one ends when that node is deleted or replaced.
 */
#include "engine/texture/Clut.h"

#include <boost/filesystem/operations.hpp>

#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <GL/glew.h>
#include <boost/filesystem/operations.hpp>
#include <GL/glx.h>
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// A reference to a slot in the engine context, not storage of its own; clutChangedEvent fills that
// slot on first use.
EventType*& Clut::clutChangedInputType = engineContext.lasting.clutChangedType;

namespace {

const struct {
    double value;
    int r, g, b;
} defaultNodes[] = {
    {-6000, 17, 10, 59},
    {-5000, 18, 10, 59},
    {-4000, 23, 49, 111},
    {-3000, 20, 90, 140},
    {-2500, 27, 104, 164},
    {-2000, 30, 114, 179},
    {-1500, 29, 139, 196},
    {-1000, 27, 165, 210},
    {-500, 28, 184, 224},
    {-200, 27, 204, 236},
    {-100, 27, 213, 241},
    {-50, 38, 223, 241},
    {-25, 49, 230, 236},
    {-10, 105, 242, 233},
    {0, 161, 255, 230},
    {50, 195, 209, 80},
    {100, 226, 215, 102},
    {200, 223, 196, 92},
    {300, 211, 178, 81},
    {400, 189, 150, 60},
    {500, 163, 127, 47},
    {600, 153, 118, 43},
    {700, 143, 110, 39},
    {800, 135, 104, 36},
    {1000, 128, 98, 33},
    {1500, 117, 88, 29},
    {2000, 98, 71, 24},
    {4000, 203, 203, 203},
    {9000, 220, 220, 220},
};

bool haveContext() { return glXGetCurrentContext() != nullptr; }

// The node value as the writer puts it: six decimals when they give the
// value back exactly, else all the digits a double needs.
std::string valueText(double v)
{
    // 0.5 becomes 0.500000 and reads back equal, so it stays short. 1e-7 becomes 0.000000, which
    // reads back as 0, so it is written again with 17 significant digits.
    std::string text = formatC("%f", v);
    if (parseDouble(text.c_str()) != v) text = formatC("%.17g", v);
    return text;
}

} // namespace

// The built-in nodes are added at once, so a new table already has its extents of -6000 to 9000;
// texels and texture wait for the first Build.
Clut::Clut()
    : head(nullptr), minheight(0), maxheight(0), heightRange(0), texScale(1.0), texOffset(0.0),
      extentChanged(false), useBaseColor(false), baseColor{1, 1, 1, 1},
      pixelsVersion(0)
{
    kind = 0;
    envMode = GL_MODULATE;
    SetTypeAndVersion("", 1, 0);
    CreateDefault();
}

Clut::~Clut()
{
    Destroy();
    // Only the current context's texture can be deleted (by the base);
    // those of other contexts go with their contexts.
    void* context = glXGetCurrentContext();
    // The name last bound may come from another context, where the same number can mean a
    // different texture, so it is dropped before the search.
    textureName = 0;
    for (const ContextTexture& t : contextTextures)
        if (context && t.context == context) textureName = t.name;
}

unsigned Clut::clutChangedEvent()
{
    // Registered at the first call; later calls answer the same code.
    if (!clutChangedInputType) clutChangedInputType = Interactor::newEventType("clutChanged", 1);
    return clutChangedInputType->code;
}

// Makes an unlinked node that the caller must hand to AddNode or linkInOrder. Colours keep their
// low byte, so 256 would become 0; Load therefore clamps its numbers before it comes here.
clutnode* Clut::newNode(double value, int r, int g, int b, int a)
{
    clutnode* n = new clutnode;
    n->next = n->prev = nullptr;
    n->value = value;
    n->color[0] = static_cast<unsigned char>(r & 0xff);
    n->color[1] = static_cast<unsigned char>(g & 0xff);
    n->color[2] = static_cast<unsigned char>(b & 0xff);
    n->color[3] = static_cast<unsigned char>(a & 0xff);
    return n;
}

// Adds to whatever nodes are there, replacing those of equal value, so Init empties the table
// first.
void Clut::CreateDefault()
{
    for (const auto& d : defaultNodes) AddNode(newNode(d.value, d.r, d.g, d.b, 255));
}

// Clearing built makes the next Enable build again. The extents, the pixel buffer and the textures
// of the contexts are left as they are.
void Clut::Destroy()
{
    while (head) {
        clutnode* n = head->next;
        delete head;
        head = n;
    }
    built = 0;
}

void Clut::Init()
{
    Destroy();
    // A table without a name of its own tries default.clut in the working
    // folder. It keeps the file's full name when it read one, and no file
    // name when it is the built-in table, so that a saved scene names the
    // table it really used.
    const bool named = !GetFilename().empty();
    if (!named) SetFilename("default.clut");
    // No default.clut in the working folder is the usual case and says
    // nothing; one that is there but cannot be read is reported.
    boost::system::error_code ignored;
    // Only file_not_found counts as absent. A status that could not be read for another reason has
    // a different type, so Load is still tried.
    const bool absent =
        !named && boost::filesystem::status(GetFilename(), ignored).type() == boost::filesystem::file_not_found;
    // The order of the test matters: an absent file skips Load altogether. A failed Load leaves
    // the list empty here, so the default nodes do not mix with half-read ones.
    if (absent || Load() != 0) {
        CreateDefault();
        if (!named) SetFilename(boost::filesystem::path());
    } else if (!named) {
        // The full name still points to the same file after the working folder changes.
        SetFilename(boost::filesystem::absolute(GetFilename()));
    }
}

// Walks to the first node whose value is not below the new one and links in front of it, or at the
// end when there is none. With nodes 0, 100 and 200, a new 100 goes between 0 and the old 100, and
// the old one is then freed. A caller holding a pointer to a replaced node must drop it.
void Clut::AddNode(clutnode* node)
{
    node->next = nullptr;
    if (!head) {
        node->prev = nullptr;
        head = node;
    } else {
        clutnode* at = head;
        clutnode* last = nullptr;
        while (at && at->value < node->value) {
            last = at;
            at = at->next;
        }
        if (at) {
            node->next = at;
            node->prev = at->prev;
            if (at->prev)
                at->prev->next = node;
            else
                head = node;
            at->prev = node;
        } else {
            node->prev = last;
            last->next = node;
        }
        // Values in the list are distinct and the walk stopped at the first one not below the new
        // value, so an equal node can only be the direct successor.
        clutnode* following = node->next;
        if (following && following->value == node->value) {
            node->next = following->next;
            if (following->next) following->next->prev = node;
            delete following;
        }
    }
    SetMinMax();
}

void Clut::linkInOrder(std::vector<clutnode*>& nodes)
{
    // As AddNode one by one would leave them, without walking the list for
    // each: in order of value, and of nodes of equal value the last.
    std::stable_sort(nodes.begin(), nodes.end(), [](const clutnode* a, const clutnode* b) { return a->value < b->value; });
    // The list must be empty on entry, since head is simply set to the first kept node. Values
    // must not be NaN, which has no place in a sort order; Load leaves such rows out.
    clutnode* last = nullptr;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        clutnode* n = nodes[i];
        // The stable sort keeps equal values in file order, so freeing each node that has an equal
        // successor leaves the last. Rows "5 red" then "5 blue" leave blue.
        if (i + 1 < nodes.size() && nodes[i + 1]->value == n->value) {
            delete n;
            continue;
        }
        n->prev = last;
        n->next = nullptr;
        (last ? last->next : head) = n;
        last = n;
    }
    // The pointers now belong to the list or are freed, so the caller's vector must not keep them.
    nodes.clear();
    SetMinMax();
}

// The node's value has already changed, so the list may be out of order around it. It is therefore
// found by address and unlinked through its neighbours, after which the rest is in order again and
// AddNode can place it. Should its new value equal another node's, that other node is freed. A
// single node has nowhere to move, and its extents are not refreshed here.
void Clut::ReAddNode(clutnode* node)
{
    if (!head || !head->next) return;
    clutnode* at = head;
    while (at && at != node) at = at->next;
    if (!at) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next) node->next->prev = node->prev;
    AddNode(node);
}

// A null node or the last remaining one is left alone. The node must belong to this table, since
// membership is not checked.
clutnode* Clut::Delete(clutnode* node)
{
    if (!head || !node || !head->next) return head;
    if (node == head) {
        head = node->next;
        head->prev = nullptr;
    } else {
        if (node->prev) node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
    }
    delete node;
    SetMinMax();
    return head;
}

// With nodes 0, 50 and 100, the value 20 gives 50, 50 gives 50 and 500 gives 100. Only an empty
// table gives null.
clutnode* Clut::GetNodePtr(float value)
{
    clutnode* n = head;
    while (n && value > n->value && n->next) n = n->next;
    return n;
}

// A negative index means the last node; one past the end gives null.
clutnode* Clut::GetNodePtrAtIndex(int index)
{
    clutnode* n = head;
    if (index < 0) {
        while (n && n->next) n = n->next;
        return n;
    }
    for (int i = 0; n && i < index; ++i) n = n->next;
    return n;
}

// Compares addresses and never reads through the argument, which is what ClutEditor::keepSelection
// needs for a node that may already be freed. Answers -1 when it is not in the list.
int Clut::GetIndexOf(const clutnode* node) const
{
    int i = 0;
    for (const clutnode* n = head; n; n = n->next, ++i)
        if (n == node) return i;
    return -1;
}

int Clut::GetNumEntries() const
{
    int count = 0;
    for (const clutnode* n = head; n; n = n->next) ++count;
    return count;
}

const unsigned char* Clut::GetColorAtIndex(int index)
{
    // A negative index means the first node here, unlike in GetNodePtrAtIndex, where it means the
    // last.
    clutnode* n = GetNodePtrAtIndex(index < 0 ? 0 : index);
    return n ? n->color : nullptr;
}

unsigned char Clut::GetComponent(float value, int component)
{
    clutnode* n = GetNodePtr(value);
    // The mask keeps the component within the four bytes: 4 wraps round to red.
    return n ? n->color[component & 3] : 0;
}

// Blends linearly between the two nodes around the value, where GetComponent steps. With red 100
// at 0 and red 200 at 100, the value 25 gives 75 + 50 = 125. Below the first node and above the
// last, the end colours hold.
unsigned char Clut::GetInterpolatedComponent(float value, int component)
{
    component &= 3;
    if (!head) return 0;
    if (!(value > head->value)) return head->color[component];
    clutnode* lower = head;
    clutnode* upper = head;
    while (value > upper->value && upper->next) {
        lower = upper;
        upper = upper->next;
    }
    // Past this line lower < value < upper, so the range divided by below is above 0.
    if (!(value < upper->value)) return upper->color[component];
    float r = static_cast<float>(upper->value - lower->value);
    ReportLine(Severity::Debug) << "Range: " << r << " ratio: " << (value - lower->value) / r << ":"
                                << (upper->value - value) / r << "\t" << int(lower->color[component]) << ":"
                                << int(upper->color[component]) << "\n";
    int a = static_cast<int>((upper->value - value) / r * lower->color[component]);
    int b = static_cast<int>((value - lower->value) / r * upper->color[component]);
    return static_cast<unsigned char>(a + b);
}

// Relies on the list order: the first node holds the minimum and the last the maximum. An empty
// table keeps its former extents.
void Clut::SetMinMax()
{
    float oldMin = minheight, oldMax = maxheight;
    if (head) {
        clutnode* last = head;
        while (last->next) last = last->next;
        minheight = static_cast<float>(head->value);
        maxheight = static_cast<float>(last->value);
        heightRange = maxheight - minheight;
    }
    bool changed = !(minheight == oldMin) || !(maxheight == oldMax);
    // A table not built yet announces nothing. The flag waits for the next Build, so several edits
    // in a row lead to one event.
    if (changed && built) extentChanged = true;
}

// Needs at least one node, which Build checks.
void Clut::fillPixels()
{
    if (!image) {
        int n = maxTexels;
        if (haveContext()) {
            GLint w = 0;
            for (;;) {
                // A proxy texture allocates nothing; a reported width of 0 means the size is not
                // supported. The width is then halved: 2048, 1024, 512 and so on. Without a
                // context 2048 is taken untested, and the chosen size stays as long as the image
                // does.
                glTexImage1D(GL_PROXY_TEXTURE_1D, 0, GL_RGBA, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glGetTexLevelParameteriv(GL_PROXY_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &w);
                if (w != 0 || n <= 1) break;
                n /= 2;
            }
        }
        textureWidth = n;
        textureHeight = 1;
        width = height = 1;
        image = new unsigned char[4 * static_cast<std::size_t>(n)];
    }
    int n = textureWidth;
    // The samples rise with i, so the node of each (GetNodePtr's: the first
    // at or above it, else the last) lies at or after the one before.
    clutnode* node = head;
    for (int i = 0; i < n; ++i) {
        // The first sample lies on minheight and the last on maxheight: with -6000 to 9000 and
        // 2048 texels they are about 7.33 apart. A single texel takes minheight, as n - 1 would be
        // 0.
        float v = n > 1 ? static_cast<float>(minheight + i * heightRange / (n - 1)) : minheight;
        while (v > node->value && node->next) node = node->next;
        std::memcpy(image + 4 * i, node->color, 4);
    }
    // With these two, a value v maps to (v - minheight) / heightRange plus half a texel. For the
    // built-in table with 2048 texels, -6000 lands on 1/4096, the centre of the first texel.
    texScale = 1.0 / heightRange;
    texOffset = (static_cast<double>(heightRange) - maxheight) + static_cast<double>(heightRange) / (2.0 * n);
}

// Without a context or pixels nothing is bound.
void Clut::uploadHere()
{
    void* context = glXGetCurrentContext();
    if (!context || !image) return;
    ContextTexture* here = nullptr;
    for (ContextTexture& t : contextTextures)
        if (t.context == context) here = &t;
    if (!here) {
        // A name of its own even where contexts share: a name seen in
        // another context may be another texture here.
        contextTextures.push_back(ContextTexture{context, 0, 0});
        // Taken after the push_back, which may move the elements and so end earlier pointers.
        here = &contextTextures.back();
        glGenTextures(1, &here->name);
    }
    textureName = here->name;
    glBindTexture(GL_TEXTURE_1D, textureName);
    // A new entry starts at version 0 and Build raises pixelsVersion before it uploads, so a new
    // texture gets its pixels here.
    if (here->version != pixelsVersion) {
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, textureWidth, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
        // Nearest filtering keeps the hard steps between nodes, and needs no mipmaps. GL_CLAMP
        // holds coordinates past the ends to the edge.
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        here->version = pixelsVersion;
    }
}

void Clut::Build()
{
    if (!head) return;
    fillPixels();
    // Must come before the upload, which skips a texture that already has the current version.
    ++pixelsVersion;
    // Without a current context only the pixels are made; the texture is
    // made by the first build that has one, so the table stays unbuilt.
    bool uploaded = haveContext();
    if (uploaded) uploadHere();
    if (extentChanged) {
        // Cleared before the event goes out, so a Build called by a handler does not announce the
        // same change again.
        extentChanged = false;
        if (globalInputMediator) {
            // An integer event value travels in the value slot itself.
            void* id = reinterpret_cast<void*>(static_cast<std::intptr_t>(GetId()));
            globalInputMediator->Trigger(clutChangedEvent(), id, nullptr);
        }
    }
    if (uploaded) built = 1;
}

// Colours geometry by its own height: the plane makes the texture coordinate the object's z, and
// the texture matrix turns that into a table position. The translation is applied to the
// coordinate before the scale, so position[2] is added in height units.
bool Clut::Enable(const double* position)
{
    DrawStateScope& state = applying();
    state.textureEnvMode(static_cast<GLint>(envMode));
    seeThrough(state);
    state.enable(GL_TEXTURE_GEN_S);
    state.enable(GL_TEXTURE_1D);
    // The build binds the table's texture.
    state.keepTexture(GL_TEXTURE_1D);
    // A built table still goes through uploadHere, because the current context may be another one
    // or may hold older pixels.
    if (!built)
        Build();
    else
        uploadHere();
    static const GLdouble plane[4] = {0, 0, 1, 0};
    state.textureGen(GL_S, GL_OBJECT_LINEAR, plane);
    state.pushTextureMatrix([&] {
        glLoadIdentity();
        glScaled(texScale, 1, 1);
        glTranslated(texOffset + (position ? position[2] : 0.0), 0, 0);
    });
    if (useBaseColor) state.colour(baseColor[0], baseColor[1], baseColor[2], baseColor[3]);
    return true;
}

// For geometry that gives its own coordinate per vertex through SetHeight; coordinate generation
// is switched off so that it does not override them.
bool Clut::Enable()
{
    DrawStateScope& state = applying();
    state.keepTexture(GL_TEXTURE_1D);
    if (!built)
        Build();
    else
        uploadHere();
    seeThrough(state);
    state.enable(GL_TEXTURE_1D);
    state.disable(GL_TEXTURE_GEN_S);
    state.textureEnvMode(static_cast<GLint>(envMode));
    if (useBaseColor) state.colour(baseColor[0], baseColor[1], baseColor[2], baseColor[3]);
    return true;
}

void Clut::Disable() { endApplying(); }

// Does the same mapping as the texture matrix of Enable(position). In the built-in table with 2048
// texels, 1500 becomes (1500 + 6003.66) / 15000, about 0.5002.
void Clut::SetHeight(double h) { glTexCoord1d((h + texOffset) * texScale); }

void Clut::beginTextureOffset(float, float, float c, float d)
{
    // The texture has one axis, so the first two arguments have no use. The coordinate is scaled
    // by d first and then moved by c.
    offsetting().pushTextureMatrix([&] {
        glTranslatef(c, 0, 0);
        glScalef(d, 1, 1);
    });
}

const unsigned char* Clut::GetColorAtValue(float value)
{
    // Build makes pixels even without a context, so after it the image is null just for an empty
    // table. Existing pixels are used as last built, without later node edits.
    if (!image) Build();
    if (!image) return nullptr;
    // In the built-in table with 2048 texels, 1500 gives 2048 * 7500 / 15000 = 1024. A range of 0
    // gives NaN or infinity, which the test below turns into null.
    double index = textureWidth * (value - minheight) / heightRange;
    if (!(index >= 0) || !(index < textureWidth)) return nullptr; // NaN too
    return image + 4 * static_cast<int>(index);
}

// The nodes are not sorted again, so factor must be above 0 to keep the list in rising order.
void Clut::ModifyExtents(float factor, float offset)
{
    for (clutnode* n = head; n; n = n->next) n->value = n->value * factor + offset;
    SetMinMax();
    Build();
}

bool Clut::CreateRange(float high, float low, float step)
{
    if (!head) return false;
    // low is always in, so a step of 0 with high no greater than low makes one node.
    std::vector<double> values{low};
    if (step > 0) {
        for (long i = 1;; ++i) {
            // Each value is worked out from low, so rounding errors do not add up. Rounding to
            // float matches the type of high: from 0 to 1 by 0.1f the tenth value is 1.0000000149
            // as a double, but exactly 1 as a float, and is kept.
            double v = static_cast<float>(static_cast<double>(low) + i * static_cast<double>(step));
            if (v > high) break;
            // Also ends the loop when the step is too small to ever reach high.
            if (static_cast<long>(values.size()) >= maxRangeNodes) {
                ReportLine(Severity::Error) << "Too many colour table entries in range (at most " << maxRangeNodes
                                            << ")";
                return false;
            }
            values.push_back(v);
        }
    } else if (high > low) {
        ReportLine(Severity::Error) << "The step of a colour table range must be above 0";
        return false;
    }
    // All colours are read before the first node is added, so the new nodes do not influence each
    // other.
    std::vector<clutnode*> made;
    for (std::size_t i = 0; i < values.size(); ++i) {
        float v = static_cast<float>(values[i]);
        if (i > 0) ReportLine(Severity::Debug) << v << "\n";
        made.push_back(newNode(v, GetInterpolatedComponent(v, 0), GetInterpolatedComponent(v, 1),
                               GetInterpolatedComponent(v, 2), GetInterpolatedComponent(v, 3)));
    }
    for (clutnode* n : made) AddNode(n);
    SetMinMax();
    Build();
    return true;
}

// Both ends belong to the range.
void Clut::ClearRange(float high, float low)
{
    clutnode* n = head;
    while (n) {
        // Fetched first, as n may be freed below.
        clutnode* next = n->next;
        // The table never becomes empty: its last node stays.
        if (n->value >= low && n->value <= high && (head->next)) {
            if (n->prev)
                n->prev->next = n->next;
            else
                head = n->next;
            if (n->next) n->next->prev = n->prev;
            delete n;
        }
        n = next;
    }
    SetMinMax();
    Build();
}

// Leaves one opaque blue node at 0, since Build does nothing for an empty table.
void Clut::Clear()
{
    Destroy();
    AddNode(newNode(0, 0, 0, 255, 255));
    SetMinMax();
    Build();
}

void Clut::StripNewLine(char* text)
{
    if (!text) return;
    std::size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\f' || text[n - 1] == '\r')) text[--n] = 0;
}

// Answers 0 on success and 1 on failure. The old nodes go once the file is open, so a failed open
// keeps the table, while a later failure leaves it empty.
int Clut::Load()
{
    if (Open(boost::filesystem::path())) return 1;
    Destroy();
    CLocaleScope locale;
    std::FILE* f = GetReadFile();
    // fgets splits a longer line, and the rest is then read as a line of its own.
    char line[1000];
    if (!std::fgets(line, sizeof line, f)) {
        ReportLine(Severity::Error) << "Load error, can't read file!\n";
        Close();
        return 1;
    }
    StripNewLine(line);
    int version = 0;
    if (std::strstr(line, "clut1.0"))
        version = 1;
    else if (std::strstr(line, "clut2.0"))
        version = 2;
    else {
        ReportLine(Severity::Error) << "Load error, header error!\n";
        Close();
        return 1;
    }
    // The nodes as the file gives them, put in order once all are read.
    std::vector<clutnode*> read;
    // Colour values outside a byte are held to its range.
    int clamped = 0;
    auto toByte = [&clamped](long& c) {
        if (c < 0 || c > 255) {
            ++clamped;
            c = c < 0 ? 0 : 255;
        }
    };
    // Rows whose value is no finite number (nan, inf) place no colour:
    // they are left out, and said so once.
    int notFinite = 0, firstNotFinite = 0, lineNumber = 1;
    while (std::fgets(line, sizeof line, f)) {
        ++lineNumber;
        StripNewLine(line);
        if (std::strstr(line, "done")) break;
        if (version == 2 && std::strncmp(line, "base", 4) == 0) {
            long c[4] = {255, 255, 255, 255};
            // The word itself is skipped and not counted, so 3 means red, green and blue were
            // read; a missing alpha stays 255.
            if (std::sscanf(line, "%*s %ld %ld %ld %ld", &c[0], &c[1], &c[2], &c[3]) >= 3) {
                for (int i = 0; i < 4; ++i) {
                    toByte(c[i]);
                    baseColor[i] = static_cast<float>(c[i] / 255.0);
                }
                useBaseColor = true;
            }
            continue;
        }
        double value;
        long r, g, b, a = 255;
        // A line without a value and three colour numbers is not a node.
        int got = std::sscanf(line, "%lf %ld %ld %ld %ld", &value, &r, &g, &b, &a);
        if (got >= 4 && !std::isfinite(value) && notFinite++ == 0) firstNotFinite = lineNumber;
        if (got < 4 || !std::isfinite(value)) continue;
        // Version 1 has no alpha: a fifth number is ignored and the node is opaque.
        if (version == 1 || got < 5) a = 255;
        for (long* c : {&r, &g, &b, &a}) toByte(*c);
        read.push_back(newNode(value, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a)));
    }
    // Meets the empty list that linkInOrder needs, as Destroy ran above.
    linkInOrder(read);
    if (notFinite > 0)
        reportWarning(GetFilename().string() + ": " + std::to_string(notFinite) + " row" + (notFinite == 1 ? "" : "s") +
                      " whose value is not a finite number left out, the first on line " +
                      std::to_string(firstNotFinite));
    if (clamped > 0)
        reportWarning(GetFilename().string() + ": " + std::to_string(clamped) +
                      " colour values outside 0 to 255 were held to that range");
    SetMinMax();
    Close();
    // A valid header without any usable row counts as a failure, which lets Init fall back to the
    // default nodes.
    if (!head) {
        ReportLine(Severity::Error) << "Load error, no colours in file!\n";
        return 1;
    }
    return 0;
}

// Writes version 2, the one with alpha, whatever version was read. The base colour is rounded, not
// cut off, so a byte divided by 255 and stored as a float comes back as the same byte. The text is
// put together first and written in one go.
int Clut::Save(const boost::filesystem::path& path)
{
    if (OpenWrite(path)) return 1;
    std::FILE* f = GetWriteFile();
    std::string text = "clut2.0\n";
    // The base colour tints the whole table: it is kept, in the bytes it
    // was read as.
    if (useBaseColor)
        text += formatC("base %ld %ld %ld %ld\n", std::lround(baseColor[0] * 255.0), std::lround(baseColor[1] * 255.0),
                        std::lround(baseColor[2] * 255.0), std::lround(baseColor[3] * 255.0));
    for (clutnode* n = head; n; n = n->next)
        text += valueText(n->value) + formatC(" %i %i %i %i\n", n->color[0], n->color[1], n->color[2], n->color[3]);
    text += "done\n";
    // A write that failed shows at the commit, which leaves the file as it was.
    std::fwrite(text.data(), 1, text.size(), f);
    return CommitWrite();
}

void Clut::Print() const
{
    for (clutnode* n = head; n; n = n->next)
        ReportLine(Severity::Notice) << formatC("%f %i %i %i %i\n", n->value, n->color[0], n->color[1], n->color[2],
                                                n->color[3]);
}

// Shows the texels one per pixel as a strip 100 rows high. It replaces the viewport and both
// matrices without restoring them.
void Clut::Draw(bool)
{
    if (!image) return;
    glViewport(0, 0, textureWidth, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, textureWidth, 0, 100, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int row = 0; row < 100; ++row) {
        glRasterPos2i(0, row);
        glDrawPixels(textureWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE, image);
    }
}

void Clut::Display(Tcl_Interp* interp, float low, float high, char* name)
{
    if (!interp || !name) return;
    // Both limits 0 ask for the whole table with a tenth of its range on either side: -7500 to
    // 10500 for the built-in one.
    if (low == 0 && high == 0) {
        low = minheight - 0.1f * heightRange;
        high = maxheight + 0.1f * heightRange;
    }
    std::string panel = std::string(".cluted.") + name;
    evalWords(interp, {panel + ".max", "configure", "-text", formatC("%f", high)});
    evalWords(interp, {panel + ".min", "configure", "-text", formatC("%f", low)});
    Tcl_ResetResult(interp);
    if (GetNumEntries() < 2) return;
    // The canvas is 500 units high with y growing downwards, so low lies at 500 and high at 0.
    // From 0 to 100, a node at 25 lies at 375.
    double previous = 500;
    for (clutnode* n = head; n; n = n->next) {
        // Each rectangle reaches from the node below up to its own value, the span that takes its
        // colour; the last one is drawn up to the top.
        double y = n->next ? (n->value - low) / (high - low) * -500 + 500 : 0;
        evalWords(interp, {panel + ".clut", "create", "rectangle", "0", formatC("%f", y), "50", formatC("%f", previous), "-fill", formatC("#%02x%02x%02x", n->color[0], n->color[1], n->color[2]), "-tags", formatC("t%f", n->value)});
        previous = (n->value - low) / (high - low) * -500 + 500;
    }
    Tcl_ResetResult(interp);
}
