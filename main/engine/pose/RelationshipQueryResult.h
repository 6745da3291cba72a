#ifndef KYRX_ENGINE_RELATIONSHIPQUERYRESULT_H
#define KYRX_ENGINE_RELATIONSHIPQUERYRESULT_H

#include <unordered_map>
#include <vector>

class PosableStateRelationship;

/// A list of relationships, newest first, with one cursor: the per-pose
/// lists of the relationship manager and the answers of its queries. A
/// collection's pose is in a relationship with every child, so lists can
/// be long: taking a relationship out of a long list finds its nodes at
/// once. Most lists hold one or two (a child's pose is in a relationship
/// with its collection's); those are walked and keep no index.
class RelationshipQueryResult {
public:
    struct IndividualResult {
        PosableStateRelationship* relationship;
        IndividualResult* next;
        IndividualResult* previous;
    };

    RelationshipQueryResult() = default;
    ~RelationshipQueryResult();
    RelationshipQueryResult(const RelationshipQueryResult&) = delete;
    RelationshipQueryResult& operator=(const RelationshipQueryResult&) = delete;

    void addResult(PosableStateRelationship* relationship);
    /// Removes every node holding the relationship. A walk standing on a
    /// removed node goes on with the node after it.
    void removeResult(PosableStateRelationship* relationship);
    PosableStateRelationship* first();
    PosableStateRelationship* next();
    int numResults() const { return count; }
    /// The newest relationship, or null; the cursor stays where it is.
    PosableStateRelationship* newest() const { return head ? head->relationship : nullptr; }
    bool contains(const PosableStateRelationship* relationship) const;

private:
    /// The length from which the nodes are indexed.
    static const int indexedFrom = 8;
    void unlink(IndividualResult* node);

    IndividualResult* head = nullptr;
    IndividualResult* cursor = nullptr;
    /// The nodes of each relationship, oldest first, once the list is long.
    std::unordered_map<const PosableStateRelationship*, std::vector<IndividualResult*>> nodesOf;
    int count = 0;
    // Set when a removal has already moved the cursor on to the next node,
    // so that next() does not step over that node.
    bool cursorAdvanced = false;
};

#endif
