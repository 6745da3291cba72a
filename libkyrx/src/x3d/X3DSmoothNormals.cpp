#include "kyrx/x3d/X3DSmoothNormals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace kyrx {

namespace {

/// Below this many normals a box is looked into normal by normal.
const std::size_t kLeaf = 8;
/// How far a dot product in float may lie from the exact one for normals
/// of about unit length, and more: only where a whole box is clearly above
/// or below the cosine is it taken without testing each normal.
const double kMargin = 1e-5;

} // namespace

struct X3DSmoothNormals::Tree {
    /// One normal, and how often it stands around the point, as a sum.
    struct Group {
        Normal normal;
        double sum[3];
    };
    struct Node {
        float lo[3], hi[3];
        double sum[3];
        std::size_t begin, end, left, right;
    };

    explicit Tree(std::vector<Group> all)
    {
        // A normal that is no finite vector has no box; it is tested alone
        // (it passes no test).
        for (Group& g : all) {
            bool const finite =
                std::isfinite(g.normal[0]) && std::isfinite(g.normal[1]) && std::isfinite(g.normal[2]);
            (finite ? groups : odd).push_back(g);
        }
        if (!groups.empty())
            Build(0, groups.size());
    }

    /// The sum of the normals around the point whose dot product with q
    /// passes the cosine, each as often as it is there.
    void Add(Normal const& q, float cosCrease, double out[3]) const
    {
        auto passes = [&](Group const& g) { return q.dot(g.normal) > cosCrease; };
        auto take = [&](double const sum[3]) {
            for (int k = 0; k < 3; ++k)
                out[k] += sum[k];
        };
        for (Group const& g : odd)
            if (passes(g))
                take(g.sum);
        if (nodes.empty())
            return;
        std::vector<std::size_t> pending{0};
        while (!pending.empty()) {
            Node const& n = nodes[pending.back()];
            pending.pop_back();
            double low = 0, high = 0;
            for (int k = 0; k < 3; ++k) {
                double const a = static_cast<double>(q[k]) * n.lo[k], b = static_cast<double>(q[k]) * n.hi[k];
                low += std::min(a, b);
                high += std::max(a, b);
            }
            if (high < cosCrease - kMargin)
                continue;
            if (low > cosCrease + kMargin) {
                take(n.sum);
                continue;
            }
            if (n.left == 0) {
                for (std::size_t i = n.begin; i < n.end; ++i)
                    if (passes(groups[i]))
                        take(groups[i].sum);
                continue;
            }
            pending.push_back(n.left);
            pending.push_back(n.right);
        }
    }

    std::vector<Group> groups;
    std::vector<Group> odd;
    std::vector<Node> nodes;

private:
    std::size_t Build(std::size_t begin, std::size_t end)
    {
        std::size_t const at = nodes.size();
        nodes.push_back(Node());
        Node n{};
        for (int k = 0; k < 3; ++k) {
            n.lo[k] = n.hi[k] = groups[begin].normal[k];
            n.sum[k] = 0;
        }
        for (std::size_t i = begin; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                n.lo[k] = std::min(n.lo[k], groups[i].normal[k]);
                n.hi[k] = std::max(n.hi[k], groups[i].normal[k]);
                n.sum[k] += groups[i].sum[k];
            }
        n.begin = begin;
        n.end = end;
        n.left = n.right = 0;
        if (end - begin > kLeaf) {
            int axis = 0;
            for (int k = 1; k < 3; ++k)
                if (n.hi[k] - n.lo[k] > n.hi[axis] - n.lo[axis])
                    axis = k;
            std::size_t const middle = begin + (end - begin) / 2;
            std::nth_element(groups.begin() + static_cast<std::ptrdiff_t>(begin),
                             groups.begin() + static_cast<std::ptrdiff_t>(middle),
                             groups.begin() + static_cast<std::ptrdiff_t>(end),
                             [axis](Group const& a, Group const& b) { return a.normal[axis] < b.normal[axis]; });
            n.left = Build(begin, middle);
            n.right = Build(middle, end);
        }
        nodes[at] = n;
        return at;
    }
};

X3DSmoothNormals::Point::Point() = default;
X3DSmoothNormals::Point::Point(Point&&) noexcept = default;
X3DSmoothNormals::Point::~Point() = default;

X3DSmoothNormals::~X3DSmoothNormals() = default;

X3DSmoothNormals::Normal X3DSmoothNormals::At(int v, int face)
{
    Normal const& own = faces[static_cast<std::size_t>(face)];
    Point& point = around[v];
    if (!point.tree) {
        // The faces around the point, one group for each different normal.
        std::map<std::array<std::uint32_t, 3>, std::size_t> index;
        std::vector<Tree::Group> groups;
        for (int const f : point.faces) {
            Normal const& n = faces[static_cast<std::size_t>(f)];
            std::array<std::uint32_t, 3> bits;
            std::memcpy(bits.data(), &n[0], sizeof(float));
            std::memcpy(bits.data() + 1, &n[1], sizeof(float));
            std::memcpy(bits.data() + 2, &n[2], sizeof(float));
            auto const found = index.emplace(bits, groups.size());
            if (found.second)
                groups.push_back(Tree::Group{n, {0, 0, 0}});
            Tree::Group& g = groups[found.first->second];
            for (int k = 0; k < 3; ++k)
                g.sum[k] += n[k];
        }
        point.tree.reset(new Tree(std::move(groups)));
    }
    // Every corner at the point but this one: the tree holds this one too.
    double sum[3] = {own[0], own[1], own[2]};
    point.tree->Add(own, cosCrease, sum);
    if (own.dot(own) > cosCrease)
        for (int k = 0; k < 3; ++k)
            sum[k] -= own[k];
    return normalize(Normal(static_cast<float>(sum[0]), static_cast<float>(sum[1]), static_cast<float>(sum[2])));
}

} // namespace kyrx
