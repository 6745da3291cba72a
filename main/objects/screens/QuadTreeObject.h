#ifndef KYRX_SCREENS_QUADTREEOBJECT_H
#define KYRX_SCREENS_QUADTREEOBJECT_H

#include "engine/model/Object.h"
#include "objects/screens/QuadTreeTile.h"

#include <boost/weak_ptr.hpp>

/// The base of scene objects that can stand in a tree of image tiles: an
/// object plays roles (template, pattern, root, potential edge), knows its
/// tile weakly and is told which of its quadrants its children drew. With
/// no tile tree, as in the running program, it is a plain scene object.
class QuadTreeObject : public Object {
public:
    enum Role { Template = 1,
                Pattern = 2,
                Root = 4,
                PotentialEdge = 8 };

    QuadTreeObject(unsigned char makePose, int pickMask);
    ~QuadTreeObject() override;

    virtual void setTile(boost::weak_ptr<QuadTreeTile> t) { tile = t; }
    virtual boost::weak_ptr<QuadTreeTile> getTile() { return tile; }
    /// A copy shifted and scaled, acting as pattern.
    virtual QuadTreeObject* offsetCopy(float dx, float dy, float scale) = 0;
    /// One scene-file attribute by name (label, filename); false when the
    /// name is not its own.
    virtual bool setXMLattribute(const std::string& name, const std::string& value,
                                 const boost::filesystem::path& dir);
    virtual bool readContents() = 0;
    virtual bool combineChildrenOfTile() = 0;
    virtual void resetChildrenDrawn(bool* flags) { childrenDrawn = flags; }
    virtual void actAsTemplate() { roles |= Template; }
    virtual void actAsPattern() { roles |= Pattern; }
    virtual void actAsRoot() { roles |= Root; }
    virtual void actAsPotentialEdge() { roles |= PotentialEdge; }
    virtual double getCellsWide() = 0;
    virtual double getCellsTall() = 0;
    virtual float getPixelSize() = 0;
    virtual bool renderedOnMostRecentTry() { return rendered; }

    unsigned char getRoles() const { return roles; }
    /// Gives the target this object's shared object state, shifted by
    /// (dx, dy), and makes it a pattern.
    void copyObjectComponents(QuadTreeObject* target, float dx, float dy);

protected:
    boost::weak_ptr<QuadTreeTile> tile;
    unsigned char roles;
    bool* childrenDrawn;
    bool rendered;
};

#endif
