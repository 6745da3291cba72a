#ifndef KYRX_SCREENS_QUADTREETILE_H
#define KYRX_SCREENS_QUADTREETILE_H

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class QuadTreeObject;

/// A node of a tree of image tiles: it shows one object, and its four
/// children show the quadrants of its area at a finer level. The program
/// builds no such tree; a tile-tree builder would.
class QuadTreeTile {
public:
    /// The quadrants as screens lay them out ("upper" is the side of the
    /// image's first pixel row).
    enum ChildDirection { UpperLeft = 0,
                          UpperRight = 1,
                          LowerLeft = 2,
                          LowerRight = 3 };

    boost::weak_ptr<QuadTreeTile> getChild(ChildDirection direction) const { return children[direction]; }
    QuadTreeObject& getObject() const { return *object; }

    boost::shared_ptr<QuadTreeTile> children[4];
    boost::shared_ptr<QuadTreeObject> object;
};

#endif
