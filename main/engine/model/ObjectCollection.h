#ifndef KYRX_ENGINE_OBJECTCOLLECTION_H
#define KYRX_ENGINE_OBJECTCOLLECTION_H

#include "engine/model/Object.h"
#include "engine/model/ObjectVisitor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/// An object that holds other objects and stands for them: it draws them,
/// gives them their idle time, answers height and bounding-box queries for
/// them, passes identifier-addressed requests down, publishes them to the
/// interface and sweeps the ones marked as garbage. Children are kept in
/// insertion order; a garbage child is destroyed by the sweep, a child taken
/// out by name is handed back. Destroying a collection destroys the children
/// it still holds.
class ObjectAnnouncements;

class ObjectCollection : public Object {
public:
    /// The words collections answer beyond those of every object.
    /// (CommandTables lists them.)
    static const CommandTable<ObjectCollection>& collectionWords();

    struct Node {
        Object* child;
        Node* next;
        Node* previous;
    };

    ObjectCollection(unsigned char makePose, int pickMask);
    ~ObjectCollection() override;

    static Object* instantiate();
    /// Adds the type's entry to the registry (called by registerObjectTypes).
    static void registerType();

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void getHtmlInfo(std::stringstream& out, short level) override;
    BBox GetBoundingBox() override;
    void expandBBoxTime(double time) override;
    void SetInvisible(int id) override;
    void SetVisible(int id) override;
    int SaveObject(int id, const boost::filesystem::path& path) override;
    /// A collection (the scene's, a layer) has no file of its own to write;
    /// a type built on it that writes its files says so.
    bool writesOwnFormat() const override { return false; }
    /// A plain collection only groups its children: it is saved as a
    /// Collection element holding them (the scene's root as their bare run),
    /// reads them from its own element, and has no line in a built scene. A
    /// type built on it keeps more than its children, answers false, and is
    /// saved as an Object element of its type.
    virtual bool isPlainGrouping() const { return true; }
    void publish(int parentId) override;
    /// Its children that joined before it had an address are filed under
    /// the address it takes.
    void registerLabel() override;
    Object* GetObjectPtr(int id) override;
    Object* GetObjectPtr(const std::string& label) override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void DrawOrtho(const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void Fuse(Object* other) override;
    void ResetHighRes() override;
    /// Its own idle work, then that of the children that want the cycle
    /// (those that want every cycle, and, when the scene time moved, those
    /// that follow the time), in list order.
    void Idle(double time) override;
    /// While one lives: whether the idle cycle under way found the scene
    /// time moved (outside one, every idle visits as if it had).
    class IdleCycle {
    public:
        explicit IdleCycle(bool timeMoved);
        ~IdleCycle();
        IdleCycle(const IdleCycle&) = delete;
        IdleCycle& operator=(const IdleCycle&) = delete;

    private:
        bool outer;
    };
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;
    void PostMenu(int id) override;
    void SetCustomTexture(boost::shared_ptr<TextureMap>& texture) override;
    void SetCustomTexture(int id, boost::shared_ptr<TextureMap>& texture) override;
    void DontUseTextures() override;
    void UseTextures() override;
    float GetHeightAt(double x, double y, double* height, unsigned char flag) override;
    float GetHeightNear(double x, double y, float radius, int mode) override;

    // Scene XML: the run of Texture, Object, Collection, Script and Animator
    // elements that begins at node is read into this collection; answers
    // the object or collection of the run's last Object or Collection
    // element (null when that made nothing).
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// Reads the element run of a scene file's KY root into this collection.
    virtual Object* LoadXML(const boost::filesystem::path& file);
    virtual Object* LoadXMLObject(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// The root collection writes its children; any other its element.
    void SaveXML(std::FILE* out, const boost::filesystem::path& dir) override;
    /// A plain collection is a Collection element holding its children;
    /// a collection of its own type an Object element of that type.
    bool SaveXMLelement(XmlElement& parent, const boost::filesystem::path& dir) override;
    /// Adds the element of every child to the element; false when one could
    /// not be written.
    virtual bool SaveXMLChildren(XmlElement& element, const boost::filesystem::path& dir);
    /// The object's attributes; for a collection whose children were read
    /// from its file (a chart's or a drawing's layers), also the children
    /// shown or hidden since (shownLayers, hiddenLayers: their labels
    /// separated by ";").
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    /// Notes whether each child (by its label) is shown, once the children
    /// have been read from the collection's file.
    void noteLayersShown();
    /// Writes shownLayers and hiddenLayers (see SaveXMLattributes).
    void writeLayersShown(XmlElement& element);
    /// Shows and hides the children an element's shownLayers and
    /// hiddenLayers name; a child named in neither keeps its visibility.
    void applyLayersShown(XmlNode node);
    /// Writes every direct child as one Object line through the Tcl channel
    /// in the variable outfile.
    virtual void WriteToScene(std::string dir);

    virtual void DrawObjectLowRes(Object* child, float detail, const DrawContext& context);
    virtual int DrawObjectHighRes(Object* child, int pass, const DrawContext& context);
    /// Appends a child: 0 done, 1 refused (no child).
    virtual int AddObject(Object* child, int publish);
    /// Appends a child as this class's AddObject(child, 1) does (a kind of
    /// collection that adds otherwise is not asked), its announcement
    /// joining those of this collection's children that wait in siblings
    /// (made for this collection), so that children added one at a time
    /// reach the interface together.
    int addAnnounced(Object* child, ObjectAnnouncements& siblings);
    /// Children added to any collection so far (a reader can tell whether
    /// it added anything).
    static unsigned long getAdditionCount() { return additionCount; }
    /// Takes out the named child (handed back alive) and every garbage
    /// child (destroyed); always 0.
    virtual int RemoveObject(Object* child);
    /// Sweeps the garbage of this collection and of every collection
    /// below it.
    void sweepGarbage();
    /// Reloads the named child or all: 1 when the named child was not found
    /// or is garbage. When a child is not reloaded (the old object stays),
    /// failure (when given) becomes what failed: "Error finding original
    /// file!" or "Error reloading object!".
    virtual int ReloadObject(Object* child, std::string* failure = nullptr);
    /// Loads a file and adds the object; null when nothing was loaded. A
    /// scene file's elements are read into the collection, and the last
    /// object or collection they made is answered.
    virtual Object* LoadObject(const boost::filesystem::path& path);
    virtual void preTransformChild();
    virtual void postTransformChild();
    /// Loads the matrix a child with the pose is drawn under: the
    /// collection's transforms around the pose's, seen from the
    /// context's view (no pose: the collection's alone).
    void loadChildTransform(PosableStateBase* pose, const DrawContext& context);

    /// Outside iteration: Reset answers 1 when empty; Next advances and
    /// answers the child there; GetObjectPtr() the child at the cursor.
    int Reset();
    Object* Next();
    Object* GetObjectPtr();
    int IsEmpty() const { return head ? 0 : 1; }
    /// Marks this box and every ancestor's stale.
    void setBBoxStale();
    int isBBoxStale() const { return boxStale; }
    /// The collection's own bounds, apart from its children's: the extra
    /// bounds with the times it was given; false when it has none.
    bool ownBounds(BBox& box) const;
    void setHeightExaggeration(float exaggeration);
    void UpdateObjectsUsing(boost::shared_ptr<TextureMap>& texture);
    void SetDefaultTexture(int id);
    void SaveEditedObjects();
    std::string GetExtension(int id);
    /// Forgets a child that is being destroyed elsewhere.
    void detachChild(Object* child);
    /// The child's coupling to this collection's pose waits until that pose
    /// first changes or a relationship is asked for.
    void deferCoupling(Object* child);
    /// Makes the couplings of the children that wait.
    void makeWaitingCouplings();
    /// A child that waits leaves (for another collection, or for good).
    void forgetWaitingCoupling(Object* child);
    /// The same for every collection, after the poses that wait to follow
    /// collections' own poses (makeWaitingFollowers).
    static void makeAllWaitingCouplings();
    /// Makes the poses that wait to follow this collection's own pose
    /// (awaitOwnFollowers); nothing when none wait.
    void makeWaitingFollowers();

protected:
    friend class ObjectVisitor;
    /// Takes the child's tie to this collection away (its parent and a
    /// coupling that waits), before it is deleted or handed on.
    void letGo(Object* child);
    /// Steps 1 to 3 of loading: the object for the file, not yet added.
    /// A scene file's elements are read into the collection instead: added
    /// tells that they made something, and the answer is the last object
    /// or collection they made, already added.
    Object* loadFile(const boost::filesystem::path& path, bool& added);
    /// Whether the pass leaves the child out: it is referable (drawn where
    /// it is referred to), garbage, hidden in the context's window, outside
    /// its time, or of another transparency level than the context's.
    bool skipChild(Object* child, const DrawContext& context) const;
    void unlink(Node* node);
    /// Steps of AddObject before the child is announced: it becomes a
    /// child of this collection, appended to the list.
    void take(Object* child);
    /// Files a node among the nested collections when its child is one, in
    /// the index of children by identifier once there is one, and among
    /// the children the idle cycle visits when it wants a visit (at its
    /// place in the list, given it first unless it has one); unfile takes
    /// it out.
    void file(Node* node);
    void unfile(Node* node);
    /// The list was put in another order: the children's places follow it.
    void relisted();
    /// The object of the identifier among the children and everything
    /// below them, found through the indexes (null when none).
    Object* findById(int id);
    /// Told of every child that leaves the list (taken out, swept or
    /// destroyed elsewhere), after it left; not while the collection itself
    /// is destroyed.
    virtual void childLeft(Object*) {}
    /// Notes that poses that follow this collection's own pose are made
    /// only when first needed: makeOwnFollowers runs before any
    /// relationship is asked for, before the collection is coupled to its
    /// parent, and with atPoseChange at the first change the pose announces.
    void awaitOwnFollowers(bool atPoseChange);
    /// Takes the collection off that list (its followers were made, or are
    /// no longer wanted).
    void ownFollowersMade();
    bool ownFollowersWait() const { return followerSlot >= 0; }
    /// Makes the waiting followers; the collection is already off the list.
    virtual void makeOwnFollowers() {}
    /// Visits every child in order through the walk every pass shares
    /// (collections of their own drawing walk their children this way too).
    template <class Visit>
    void forEachChild(Visit visit)
    {
        ObjectVisitor::visit(*this, visit);
    }

    BBox* extraBounds;
    Node* head;
    Node* passCursor;
    Node* iteration;
    Node* tail;
    static unsigned long& additionCount;
    int boxStale;

private:
    friend class Object;
    bool dying;
    /// Whether each child read from the collection's file was shown then,
    /// by its label (empty for other collections).
    std::map<std::string, bool> shownAtLoad;
    /// Whether the collection was given times of its own, and their span
    /// (kept here while it has no extra bounds).
    bool ownTimes = false;
    double ownStart = 0.0;
    double ownEnd = 0.0;
    /// Every node by its child's identifier, made once the children have
    /// been searched by identifier a few times: from then on a look-up
    /// costs the same however many children there are. A collection that
    /// is never searched (a chart layer of thousands of features) spends
    /// no memory on it.
    std::unique_ptr<std::unordered_multimap<int, Node*>> childIndex;
    unsigned searchesUnindexed = 0;
    /// The collection's place in the list of those whose own followers
    /// wait, or -1.
    int followerSlot = -1;
    /// The nodes whose children are collections.
    std::vector<Node*> nestedNodes;
    /// The children the idle cycle visits, by their places in the list:
    /// those that want visits (with what they want), and those of them that
    /// want every cycle; made when a child first wants one.
    struct IdleChildren {
        struct Wanting {
            Object* child;
            unsigned char needs;
        };
        std::map<std::uint32_t, Wanting> wanting;
        std::map<std::uint32_t, Object*> everyCycle;
        /// How many of them follow the time.
        unsigned followingTime = 0;
    };
    std::unique_ptr<IdleChildren> idleChildren;
    /// The place the next child added takes.
    std::uint32_t nextListPlace = 1;
    /// A child's idle visits changed (its idleNeeds): it is filed anew.
    void childIdleChanged(Object& child);
    void withdrawIdle(Object& child);
    unsigned char childIdleNeeds() const override;
    /// The children that wait to be coupled, and the collection's pose
    /// when the first of them was put in; made with the first of them and
    /// let go of when none waits any more.
    struct WaitingCouplings {
        std::vector<Object*> children;
        PosableStateLock::OwnerPose pose;
    };
    std::unique_ptr<WaitingCouplings> waitingCouplings;
};

#endif
