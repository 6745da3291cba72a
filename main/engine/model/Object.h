#ifndef KYRX_ENGINE_OBJECT_H
#define KYRX_ENGINE_OBJECT_H

#include "engine/draw/DrawContext.h"
#include "engine/model/ObjectEvents.h"
#include "engine/model/ObjectFeed.h"
#include "engine/model/ObjectPresentation.h"
#include "engine/model/ObjectRegistry.h"
#include "engine/model/ObjectSurroundings.h"
#include "engine/model/Pickable.h"
#include "engine/pose/OrientationInfo.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/PosableStateUser.h"
#include "engine/pose/RTSource.h"
#include "utilities/BBox.h"
#include "utilities/Persistence.h"

#include "kyrx/XmlBase.h"
#include "engine/pose/OrientationInfo.h"
#include "kyrx/math/Point.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/ogr/SpatialReference.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

template <class Owner>
class CommandTable;
class ChildBatch;
struct CommandWords;
class InputInfo;
class ObjectAnnouncements;
class ObjectCollection;
class ObjectHistory;
class ObjectSceneXml;
class PosableStateBase;
class PosableStateLock;
class SmartValue;
class TextureMap;
class Window3D;
class XmlElement;

/// The base of every scene object. It joins the owner side of a pose (with
/// the attributes scripts read and set by name), a pickable part, the
/// keyword-file reader (file name, label and unique id; a virtual base, so
/// one object has exactly one) and a real-time source part, and keeps the
/// state that every object shares. Object itself is abstract: each type
/// supplies its registry entry and its fast drawing.
class Object : public PosableStateUser, public Pickable, public virtual Persistence, public RTSource {
public:
    /// The words of the tell protocol every object answers.
    /// (CommandTables lists them.)
    static const CommandTable<Object>& tellWords();

    typedef ObjectFeed::Packet Packet;
    typedef ObjectFeed::PacketQueue PacketQueue;

    /// With makePose the object gets a translatable pose of its own; a type
    /// that passes 0 must give the object a pose before its label is set.
    Object(unsigned char makePose, int pickMask);
    ~Object() override;

    // The tell protocol and the pose's owner side.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// What a word told changes is taken up at the next idle (idleOnce).
    void wordsTold() override { idleOnce(); }
    void PoseChanged(PosableStateBase* pose, long mask) override;
    void PoseContinuouslyChanging(PosableStateBase* pose, unsigned char changing) override;
    void getHtmlInfo(std::stringstream& out, short level) override;

    // Extent and visibility.
    virtual BBox GetBoundingBox();
    virtual void expandBBoxTime(double time);
    virtual void SetInvisible(int id);
    virtual void SetVisible(int id);

    // Keyword files, read and written by the keyword-file part
    // (ObjectKeywords); a type reads and writes its own keywords in its
    // processField and writeTo, after or before the common ones.
    virtual int Load();
    virtual int readFrom(std::FILE* file);
    virtual int SaveAs(const boost::filesystem::path& path);
    virtual int save(const boost::filesystem::path& path);
    virtual int writeTo(std::FILE* file);
    virtual int SaveObject(int id, const boost::filesystem::path& path);
    /// Whether the type writes the files it reads. A type that only reads
    /// its own format answers false: its saves write nothing, leave any file
    /// as it was, report why (saveRefusal) and answer failure.
    virtual bool writesOwnFormat() const { return true; }
    /// Why a save of the object is refused; empty when its type writes.
    std::string saveRefusal();

    /// Stores the label (sanitised) and keeps the address tree in step;
    /// false for an object without a pose.
    bool SetLabel(const std::string& label) override;

    virtual void publish(int parentId);
    /// Announces the object as publish does, among the announcements of its
    /// siblings (one by one, through publish, where the interface does not
    /// take them together); a collection's own children are left to its
    /// publish.
    void publishAmong(ObjectAnnouncements& siblings);
    virtual void setTimeIndex(int index) { timeIndex = index; }
    virtual double getPreferredScale();
    virtual kyrx::Point<double> getPreferredOffset();
    virtual Object* GetObjectPtr(int id);
    virtual Object* GetObjectPtr(const std::string& label);
    virtual void setParent(ObjectCollection* collection);
    /// Makes the coupling to the parent that waited, its offsets taken from
    /// the parent's pose as it stood when the object was put in it.
    void coupleToParent(const PosableStateLock::OwnerPose& parentPose);

    // What every type supplies. The drawings are handed the context of the
    // pass they are drawn in (DrawContext): what they need of the view and
    // the window comes from it.
    virtual ObjectRegistrationEntry* getRegistrationEntry() = 0;
    virtual void DrawLowRes(float detail, const DrawContext& context) = 0;
    virtual void DrawOrtho(const DrawContext& context);
    /// The batch a collection hands the object to instead of drawing it
    /// under its own transform (see ChildBatch); null for an object that
    /// draws itself, as most do.
    virtual ChildBatch* childBatch() { return nullptr; }
    virtual int DrawHighRes(int pass, const DrawContext& context);
    virtual void Fuse(Object* other);
    virtual void useNewHeightExaggeration(float exaggeration);
    virtual void ResetHighRes();
    virtual void ShowInfo(unsigned* names, int count);
    virtual void setPriority(float value) { priority = value; }
    /// The object's work in an idle cycle. Cycles visit only the objects
    /// that have some (idleNeeds): a type whose Idle does work of its own
    /// says when it has (idleEveryCycleWanted, idleFollowsTime).
    virtual void Idle(double time);
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;
    void renderPickableObject(const DrawContext& context) override;
    virtual void PostMenu(int id);
    virtual PosableStateBase* getSelectedPose();
    virtual void SetCustomTexture(boost::shared_ptr<TextureMap>& texture);
    virtual void SetCustomTexture(int id, boost::shared_ptr<TextureMap>& texture);
    virtual void DontUseTextures();
    virtual void UseTextures();
    virtual float GetHeightAt(double x, double y, double* height, unsigned char flag);
    virtual float GetHeightNear(double x, double y, float radius, int mode);
    virtual void Unload();
    virtual std::string GetHUDString();
    virtual void HandlePacket(Packet& packet);
    /// Reports what is wrong with the packets the object was given, once
    /// for each kind of fault (a feed that keeps sending such packets says
    /// so once), after the object's label.
    void reportPacketFault(const std::string& kind, const std::string& text, Severity severity = Severity::Error);
    /// Opens a packet feed on a free UDP port, replacing the previous
    /// receiver and queue; answers the port, or -1 when no socket opened
    /// (an object that had no feed is then left without one).
    int connectFeed();
    /// The packet feed and replay files; an object never given any answers
    /// with an empty feed.
    const ObjectFeed& getFeed() const { return feed ? *feed : ObjectFeed::none(); }
    /// The feed, made when the object has none.
    ObjectFeed& ensureFeed();
    /// Longitude x and latitude y become scene coordinates, through the
    /// object's reference (made first when missing) and the scene's.
    void geographicToScene(double& x, double& y);
    /// Gives the pose its address under the label, hung below the parent
    /// collection (or the object neighbourhood).
    virtual void registerLabel();
    /// Hangs the pose's address under home, named wanted (the label, else
    /// the name it has, when empty) or, when another child of home has that
    /// name, the first free of wanted_2, wanted_3 and so on.
    void placeAddress(DottedAddress* home, const std::string& wanted);
    virtual void initializeAs(const std::string& name);
    /// The common keywords: 0 go on, 1 error, -1 end of the keyword part.
    virtual int processField(int keyword, char** fields);
    /// Whether one of the count fields of the keyword line read last, from
    /// field first on, reads as a number that no float holds (beyond a
    /// float's range, or no finite number: nan, inf): the line is then to be
    /// left out, and "<type>: <word> in the <keyword> line of <file> does
    /// not fit <what>; the line is left out." is reported. Fields past the
    /// line hold none, and words that are no number are passed over.
    bool refusesHeaderNumbers(int first, int count, const char* what);
    virtual void initializingLabel();
    virtual void UpdateTexture(boost::shared_ptr<TextureMap>& texture);

    /// Re-applies the custom texture, else the default texture of all objects.
    void UpdateTexture();
    /// The texture in use: the custom texture, else the default one.
    boost::shared_ptr<TextureMap> GetCurrentTexture() const;
    /// What every object may carry drawn before its own geometry: its
    /// spheroid, acoustic disc, history path and heads-up display.
    void drawObjectExtras(float detail, const DrawContext& context);
    /// Whether the object carries any of those extras.
    bool hasExtras() const
    {
        return (surroundings && (surroundings->spheroid || surroundings->acousticDisc)) || history || hud;
    }
    /// Whether any of them draws now (a history path drawn only when shown).
    bool drawsExtras() const;
    /// The object takes over the identity of old, which is destroyed.
    void replace(Object* old);
    /// Destroys old, whose place this object takes: when both addresses hang
    /// under the same node, this one takes the old one's name if no other
    /// child has it then (a reloaded object keeps its address).
    void supersede(Object* old);

    /// The suffix of the file name with its dot, else "." + the registry
    /// extension.
    std::string GetSuffix();
    void setEdited(unsigned char flag);
    unsigned char wasEdited() const { return edited; }

    double GetPosition(int axis);
    void SetPosition(const double* xyz);
    void SetPosition(double x, double y, double z);
    /// A timed sample of position (orientation 0, 0, 0) for the history;
    /// the pose moves there at the idle that reaches the time. A negative
    /// aboveGround means none. Such a sample carries no orientation of its
    /// own: the object heads along its track while it follows its track,
    /// and otherwise keeps the orientation it has.
    virtual void SetPosition(double x, double y, double z, double time, float aboveGround);
    /// A timed sample of position and orientation (pitch, heading, roll).
    /// The object then turns by the orientations of its samples, no longer
    /// along its track.
    virtual void SetPositionOrientation(double x, double y, double z, const OrientationInfo& orientation,
                                        double time, float aboveGround);
    /// While set (as it is from construction), the history turns the
    /// object to the heading of its track rather than the heading its
    /// samples recorded.
    void setAlongTrack(bool flag) { alongTrack = flag; }
    bool isAlongTrack() const { return alongTrack != 0; }

    /// Visible in some window.
    bool isVisible() const;
    /// Visible in the window the context draws in.
    bool isVisible(const DrawContext& context) const;
    std::string getClassName();

    // One-field accessors.
    unsigned char isEditable() const { return editable; }
    void setEditable(unsigned char flag) { editable = flag; }
    unsigned char isSelected() const { return selected; }
    unsigned char asWireframe() const { return wireframe; }
    void setWireframe(bool flag) { wireframe = flag; }
    void dontPublish() { published = -1; }
    int getPublished() const { return published; }
    float getPriority() const { return priority; }
    unsigned char isReferable() const { return referable; }
    void useInternalHandle(unsigned char flag) { internalHandle = flag; }
    unsigned char isUsingInternalHandle() const { return internalHandle; }
    unsigned char fullReloadRequired() const { return fullReload; }
    int getDegradationFlag() const { return degradation; }
    void setRespondToPress2(unsigned char flag) { respondToPress2 = flag; }
    unsigned char getRespondToPress2() const { return respondToPress2; }
    int isOutsideTimeBounds() const { return outsideTimeBounds; }
    short getTransparencyLevel() const { return transparencyLevel; }
    void setTransparencyLevel(short level) { transparencyLevel = level; }
    unsigned char getAllowBaseExternalEdit() const { return allowBaseExternalEdit; }
    int IsGarbage() const { return garbage; }
    /// True when the object, or a collection above it, is marked for the
    /// sweep: it is deleted, and no save writes it.
    bool isGoing() const;
    /// Marks the object for the next sweep of its collection.
    void markGarbage();
    /// How many objects were marked since the last call (0: none): the
    /// sweep then walks the nested collections as well.
    static unsigned takeGarbageMarks();
    ObjectCollection* getParent() const { return parent; }
    kyrx::ogr::SpatialReference getSpatialReference() const { return spatialReference; }
    boost::shared_ptr<TextureMap> GetCustomTexture() const { return customTexture; }
    int isHighResDone() const { return highResDone; }
    void SetTreePath(const char* path);
    /// What few objects are given (ObjectSurroundings::none() when the
    /// object was given none of it).
    const ObjectSurroundings& getSurroundings() const
    {
        return surroundings ? *surroundings : ObjectSurroundings::none();
    }
    int getTimeIndex() const { return timeIndex; }

    static Object* getSelectedObject() { return selectedObject; }
    static Object* getFrameOfReference() { return frameOfReference; }
    /// Makes the object the selected one (a non-editable object only when
    /// forced; otherwise nothing is selected).
    static void setSelectedObject(Object* object, unsigned char force);
    /// Tells the selected object's pose the words and answers its code (0 with
    /// the result untouched when nothing is selected); a selected object that
    /// is not editable is deselected afterwards.
    static int tellSelectedObject(int argc, const char** argv, Tcl_Interp* interp);

    // The object-type registry (ObjectRegistry), under the names the types
    // and their users know.
    static ObjectRegistrationEntry* registerObject(const char* className, const char* extension,
                                                   Object* (*instantiate)(), const char* menu)
    {
        return ObjectRegistry::registerObject(className, extension, instantiate, menu);
    }
    static ObjectRegistrationEntry* registerAlias(const char* alias, const char* target, const char* extension)
    {
        return ObjectRegistry::registerAlias(alias, target, extension);
    }
    static ObjectRegistrationEntry* getRegistryEntry(const std::string& className)
    {
        return ObjectRegistry::getRegistryEntry(className);
    }
    static ObjectRegistrationEntry* getRegistryEntryFromExt(const std::string& extension)
    {
        return ObjectRegistry::getRegistryEntryFromExt(extension);
    }
    static Object* createFromClassname(const std::string& className)
    {
        return ObjectRegistry::createFromClassname(className);
    }
    static Object* createFromExtension(const std::string& extension)
    {
        return ObjectRegistry::createFromExtension(extension);
    }
    static ObjectRegistrationEntry** getObjectRegistry() { return ObjectRegistry::getObjectRegistry(); }
    static int getObjectRegistrySize() { return ObjectRegistry::getObjectRegistrySize(); }

    // ---- Scene files: the common attributes of an Object element.
    typedef kyrx::xml::Base<rapidxml::xml_node<char>> XmlNode;
    /// The part that reads and writes the object's scene-file element (the
    /// members below answer through it).
    ObjectSceneXml sceneXml();
    /// Reads the common attributes and the File children; answers itself.
    virtual Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// Writes the object's element (SaveXMLelement) to the file.
    virtual void SaveXML(std::FILE* file, const boost::filesystem::path& dir);
    /// Adds to parent the element that reads the object back: an object
    /// loaded from a file by its file name and the common attributes, any
    /// other by its type with what its type's LoadXML reads. One that cannot
    /// be written adds nothing, is named in ObjectSceneXml::takeUnwritten()
    /// and answers false; an object on its way out adds nothing and answers
    /// true.
    virtual bool SaveXMLelement(XmlElement& parent, const boost::filesystem::path& dir);
    /// The attributes and child elements that the object's LoadXML reads.
    /// A type that reads its own writes them beside its LoadXML, after its
    /// base's; Object's are the common attributes.
    virtual void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir);
    /// Whether the element names the object's file (true when it has one)
    /// rather than its type; a type whose LoadXML reads its file itself
    /// answers false.
    virtual bool SaveXMLbyFile() const;
    /// Why the object cannot be written into a scene file; empty when it can.
    virtual std::string SaveXMLrefusal() const;
    /// The flags a new object of the type starts with: a scene element
    /// names those in which the object differs, and the reader, given a new
    /// object, leaves the others as they start.
    struct StartingFlags {
        unsigned char visible = 1;
        unsigned char wireframe = 0;
        unsigned char editable = 0;
    };
    virtual StartingFlags startingFlags() const { return StartingFlags(); }
    /// Gives the object those flags (a type's constructor, with its own).
    void takeStartingFlags(const StartingFlags& flags)
    {
        visible = flags.visible;
        wireframe = flags.wireframe;
        editable = flags.editable;
    }

    // ---- Projection of geographic coordinates into the scene.
    /// Makes sure the scene and the object have reference systems: both
    /// steps below.
    int autoProjection(double longitude, double latitude);
    /// Gives the scene a reference when it has none, as the first
    /// geographic object does: own, else the UTM zone of the point.
    static void autoSceneProjection(double longitude, double latitude, const kyrx::ogr::SpatialReference& own);
    /// Gives the object the geographic reference (WGS84) when it has none.
    void autoOwnProjection();
    /// The object's reference becomes that UTM zone; true when the scene's
    /// reference is (now) the same.
    bool setUTMProjection(int zone, bool north);
    /// Tells, when the scene has a reference other than the object's own
    /// projected one, that the object's coordinates are drawn as they are,
    /// as the scene's (a geographic one is projected, and not told of).
    void tellOwnReferenceUnlikeScene() const;
    /// Whether a feed tells of the object's far places with its others'
    /// (the scene does not tell of them on their own); and the setting.
    bool farPlacesToldByFeed() const { return placesToldByFeed != 0; }
    void tellFarPlacesByFeed() { placesToldByFeed = 1; }
    /// Longitudes and latitudes become offsets from the object's origin in
    /// scene units; with done set, later calls leave their points alone.
    void projectXY(int n, double* xs, double* ys, unsigned char done);
    void projectXY(std::vector<kyrx::Point<double>>& points, unsigned char done);
    void setGeographic(unsigned char flag) { geographic = flag; }
    unsigned char isGeographic() const { return geographic; }

    // ---- The idle cycle's visits.
    /// What an idle cycle visits the object for (the bits of idleNeeds):
    /// work in every cycle (a feed, a replay, the type's own, or work that
    /// waits for the next cycle alone), or work whenever the scene time
    /// moves (a history that moves the object, a drawing that follows the
    /// time). A collection wants what it and its children want.
    enum IdleVisit : unsigned char { idleEveryCycle = 1, idleWhenTimeMoves = 2 };
    unsigned char idleNeeds() const { return idleReported; }
    /// The next idle cycle visits the object: something changed that its
    /// idle work takes up (a sample, a texture to apply, a word told).
    void idleOnce();
    /// One visit of the idle cycle: the object's Idle, then what it wants
    /// of the cycles to come, told to its collection.
    void idleVisit(double time);

    // ---- Packet feeds, replay files and timed samples.
    void SetLatLon(double lat, double lon, double heading, double time, double pitch, double roll);
    ObjectHistory* getHistory() const { return history.get(); }
    /// The history, made when the object has none.
    ObjectHistory* ensureHistory();

    // ---- Textures, attributes and positions.
    static void SetDefaultTexture(const boost::shared_ptr<boost::shared_ptr<TextureMap>>& holder);
    void EnableTexture(int mode);
    void DisableTexture();
    /// The colour of a value under the current colour table; white when none.
    const unsigned char* GetColorAtValue(float value);
    int getAttribute(SmartValue& value, int index) override;
    int setAttribute(SmartValue& value, int index) override;
    void SetPosition(const kyrx::Point<double>& point);
    kyrx::Point<double> GetPosition();
    void GetPosition(double (&xyz)[3]);
    void MergeBBox(const BBox& box);
    BBox* GetBoundingBoxPtr() { return &bbox; }
    int getClutMode() const { return clutMode; }
    static const float palette[12][3];

    // ---- Information, picking, selection, menus and visibility.
    /// Draws the object in that window alone (every window when null); a
    /// change tells the scene.
    void setRenderWindow(Window3D* window);
    /// The visibility ranges and the one window the object is drawn in.
    ObjectPresentation& presentation() { return presentationPart; }
    const ObjectPresentation& presentation() const { return presentationPart; }
    /// Posts the object's context menu at the pointer of the event.
    void postContextMenu(InputInfo* info);
    static void setFrameOfReference(Object* object) { frameOfReference = object; }
    unsigned char getRespondToPress() const { return respondToPress; }
    unsigned char getHud() const { return hud; }
    void setHud(unsigned char flag) { hud = flag; }

    // ---- The object events (ObjectEvents).
    static unsigned objectClickedEvent() { return ObjectEvents::clicked(); }
    static unsigned objectSelectedEvent() { return ObjectEvents::selected(); }
    static unsigned objectPoseChangedEvent() { return ObjectEvents::poseChanged(); }
    static unsigned objectStabilizedEvent() { return ObjectEvents::stabilized(); }
    /// The coupling to the parent collection's pose, made first when it waits.
    PosableStateLock* getParentLock();

    static const char* const DefaultObjectNames[];
    static const char* const ObjectAttributeNames[];
    static const char* const defaultContextMenu;
    static const float invalidHeight;
    static float& lastHeightExaggeration;
    /// The holder of every object's default texture.
    static boost::shared_ptr<boost::shared_ptr<TextureMap>>& defaulttextureptr;

protected:
    // The fields are ordered so that they pack without holes: every object
    // has them, and a chart cell makes tens of thousands. Flags that only
    // ever hold a few values are small.
    BBox bbox;
    int visible;
    short highResDone;
    signed char garbage;
    signed char outsideTimeBounds;
    double lastHistoryTime;
    /// A sample arrived since the history was last applied: the next idle
    /// applies it even when the scene time has not moved.
    bool historyChanged;
    unsigned char alongTrack;
    unsigned char showTimeBounds;
    unsigned char hud;
    /// 1 once announced, 0 not yet, -1 never to be.
    signed char published;
    unsigned char originFixed;
    unsigned char edited;
    unsigned char geographic;
    kyrx::ogr::SpatialReference spatialReference;
    unsigned char reversedXY;
    unsigned char referable;
    unsigned char fullReload;
    unsigned char wireframe;
    int timeIndex;
    ObjectCollection* parent;
    PosableStateLock* parentLock;
    /// While the coupling to the parent waits to be made (by the parent,
    /// when its pose first changes or a relationship is asked for), the
    /// object's place in the parent's list of those waiting; else -1.
    int couplingSlot = -1;
    int degradation;
    short transparencyLevel;
    unsigned char picking;
    unsigned char selected;
    float priority;
    unsigned char editable;
    unsigned char internalHandle;
    unsigned char pickableWhenSelected;
    unsigned char allowBaseExternalEdit;
    unsigned char respondToPress;
    unsigned char respondToPress2;
    unsigned char respondToClick;
    /// A feed tells of the object's places far from the scene's meridian,
    /// with those of its other targets.
    unsigned char placesToldByFeed = 0;
    boost::shared_ptr<TextureMap> customTexture;
    int useTextures;
    int clutMode;
    boost::shared_ptr<ObjectHistory> history;
    /// Moves the box's time span by the history's time offset (its samples
    /// show that much earlier in scene time).
    void shiftByHistoryOffset(BBox& box) const;
    /// The packet feed and replay files, made when the object is first
    /// given one: most objects never are.
    std::unique_ptr<ObjectFeed> feed;
    /// Made when the object is first given any of it.
    std::unique_ptr<ObjectSurroundings> surroundings;
    ObjectSurroundings& ensureSurroundings();
    /// The visibility ranges (made when first set: most objects have none)
    /// and the one window the object is drawn in.
    ObjectPresentation presentationPart;

    /// Applies the history at the time (the motion guard first).
    void applyHistory(double time);
    /// The history has just set the pose for historyTime (the scene time
    /// and the history's time offset): a type whose samples carry more
    /// than a pose shows the rest for that time. Nothing here.
    virtual void poseFromHistory(double historyTime) {}
    /// Whether the type's own idle work wants every cycle now (a stream
    /// being read, a socket to take datagrams from); asked after each
    /// visit. A type whose Idle does such work answers so.
    virtual bool idleEveryCycleWanted() const { return false; }
    /// Whether the type's own idle work or drawing follows the scene time;
    /// asked after each visit.
    virtual bool idleFollowsTime() const { return false; }
    /// What the objects below the object want of the idle cycle (a
    /// collection's children).
    virtual unsigned char childIdleNeeds() const { return 0; }
    /// Works out what the object wants of the idle cycle and tells its
    /// collection when that changed.
    void updateIdleNeeds();
    /// Adds the sample to the history (made when missing); oriented tells
    /// whether it carries an orientation of its own.
    void addSample(double x, double y, double z, const OrientationInfo& orientation, double time,
                   float aboveGround, bool oriented);

    static Object*& selectedObject;
    static Object*& frameOfReference;

private:
    /// Whether the object is still to be announced to the interface; the
    /// navigation interface lists none, so there it counts as announced.
    bool announcementDue();
    friend class ObjectCollection;
    friend class IdleTimeWatch;
    /// The reasons of idleReasons.
    enum IdleReason : unsigned char {
        idleForOnce = 1,       // something changed: the next cycle
        idleForFeed = 2,       // a live feed or a replay
        idleForType = 4,       // the type's own work, every cycle
        idleForHistory = 8,    // the history shows the object moving with the time
        idleForTimeShown = 16, // the type or the path drawn follows the time
        idleWatched = 32,      // watched until the scene time reaches the history (IdleTimeWatch)
    };
    /// Takes up the reasons asked after each visit.
    void refreshIdleReasons();
    /// The history showed the object (shown) or not at the time: it then
    /// moves with the time, or nothing changes until the time reaches one
    /// of its ends.
    void followHistory(bool shown, double time, double offset);
    /// Why the idle cycle visits the object (IdleReason bits).
    unsigned char idleReasons = 0;
    /// The idle visits last told to the collection (IdleVisit bits), and
    /// the object's place in its collection's list (0: in none), by which
    /// the collection keeps the children it visits in their order.
    unsigned char idleReported = 0;
    std::uint32_t listPlace = 0;
    friend class ObjectKeywords;
    friend class ObjectPresentation;
    friend class ObjectSceneXml;
    int respondToPressWord(const CommandWords& words);
};

#endif
