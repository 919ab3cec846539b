// xdelta3's "fgk" compressor: adaptive Huffman coding (Knuth's algorithm FGK). Coder and
// decoder grow the same tree as the bytes go by: a byte never seen before is sent as the
// path to the zero-weight leaf followed by its index among the bytes not yet seen. Each
// kind of section keeps its tree from one window to the next.
#include <algorithm>
#include <array>
#include <vector>

#include "engine/patch/secondary.h"

namespace vantorel::patch {
namespace {

constexpr int kNone = -1;
constexpr unsigned kAlphabet = 256;

class FgkDecoder final : public SectionDecoder {
public:
    FgkDecoder() {
        nodes_.reserve(2 * kAlphabet);
        nodes_.push_back(Node{});  // the zero-weight leaf, standing for every byte not yet seen
        zero_ = root_ = 0;
        order_.push_back(0);
        for (unsigned s = 0; s < kAlphabet; ++s) unseen_.push_back(static_cast<std::uint8_t>(s));
        leafOf_.fill(kNone);
    }

    bool decode(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::string& why) override {
        if (failed_) {
            why = "an earlier section of its kind could not be unpacked";
            return false;
        }
        std::size_t used = 0, made = 0;
        unsigned byte = 0, mask = 0x100;
        auto bit = [&](unsigned& b) {
            if (mask == 0x100) {
                if (used == in.size()) return false;
                byte = in[used++];
                mask = 1;
            }
            b = (byte & mask) ? 1 : 0;
            mask <<= 1;
            return true;
        };
        while (made < out.size()) {
            int node = root_;
            while (nodes_[node].left != kNone) {
                unsigned b = 0;
                if (!bit(b)) return fail(why, "its Huffman codes end early");
                node = b ? nodes_[node].right : nodes_[node].left;
            }
            int symbol = nodes_[node].symbol;
            if (node == zero_) {
                // Which of the bytes not yet seen: as many bits as their count needs.
                std::size_t index = 0;
                if (unseen_.size() > 1) {
                    unsigned bits = 0;
                    while ((std::size_t{1} << bits) < unseen_.size()) ++bits;
                    for (unsigned i = 0; i < bits; ++i) {
                        unsigned b = 0;
                        if (!bit(b)) return fail(why, "its Huffman codes end early");
                        index = index << 1 | b;
                    }
                }
                if (index >= unseen_.size()) return fail(why, "it names a byte beyond those not yet seen");
                symbol = unseen_[index];
            }
            out[made++] = static_cast<std::uint8_t>(symbol);
            update(symbol);
        }
        if (used != in.size()) return fail(why, "bytes are left over after its Huffman codes");
        return true;
    }

private:
    struct Node {
        std::uint32_t weight = 0;
        int parent = kNone, left = kNone, right = kNone;
        int symbol = kNone;
        std::size_t rank = 0;  // place in order_, lightest first
        int block = kNone;     // nodes of one weight side by side; see update()
    };

    bool fail(std::string& why, const char* what) {
        why = what;
        failed_ = true;
        return false;
    }

    int& slotOf(int node) {
        Node& p = nodes_[nodes_[node].parent];
        return p.left == node ? p.left : p.right;
    }

    // The tree after `symbol` was coded: its leaf and every node above it gain one, each
    // first trading places with the leader of its block (the last node of its weight, never
    // its parent), then moving on to the block of its new weight. xdelta3 keeps blocks its
    // own way around the zero leaf and the leftmost node; the coder's tree is followed
    // exactly, or every later code would be misread.
    void update(int symbol) {
        int q = leafOf_[symbol];
        if (q == kNone) q = addLeaf(symbol);
        while (q != root_) {
            moveToLeader(q);
            promote(q);
            ++nodes_[q].weight;
            q = nodes_[q].parent;
        }
        ++nodes_[root_].weight;
    }

    int leftOf(int node) const {
        const std::size_t rank = nodes_[node].rank;
        return rank == 0 ? kNone : order_[rank - 1];
    }
    int rightOf(int node) const {
        const std::size_t rank = nodes_[node].rank;
        return rank + 1 == order_.size() ? kNone : order_[rank + 1];
    }
    int newBlock(int leader) {
        leaders_.push_back(leader);
        return static_cast<int>(leaders_.size() - 1);
    }
    // The block of a node whose weight becomes that of its right neighbour's block.
    bool joinsRight(int node) const {
        const int right = rightOf(node);
        return right != kNone && right != root_ && nodes_[node].weight + 1 == nodes_[right].weight;
    }

    void moveToLeader(int q) {
        Node& n = nodes_[q];
        if (n.weight == 0) return;
        const int leader = leaders_[static_cast<std::size_t>(n.block)];
        if (leader == q || leader == n.parent) return;
        swapNodes(q, leader);
        leaders_[static_cast<std::size_t>(nodes_[q].block)] = q;
    }

    // `q`, leader of its block, leaves it for the block of its next weight.
    void promote(int q) {
        Node& n = nodes_[q];
        if (n.weight == 0) return;
        const int left = leftOf(q);
        // The parent of the zero leaf, right after its other child.
        if (left != kNone && left == n.right && n.left != kNone && nodes_[n.left].weight == 0) {
            if (joinsRight(q)) nodes_[q].block = nodes_[left].block = nodes_[rightOf(q)].block;
            return;
        }
        if (left == zero_) return;  // also the leftmost node once no byte is unseen
        if (nodes_[left].block == n.block) leaders_[static_cast<std::size_t>(n.block)] = left;
        nodes_[q].block = joinsRight(q) ? nodes_[rightOf(q)].block : newBlock(q);
    }

    void swapNodes(int a, int b) {
        int& slotA = slotOf(a);
        int& slotB = slotOf(b);
        std::swap(slotA, slotB);
        std::swap(nodes_[a].parent, nodes_[b].parent);
        std::swap(nodes_[a].rank, nodes_[b].rank);
        order_[nodes_[a].rank] = a;
        order_[nodes_[b].rank] = b;
    }

    // A byte seen for the first time: the zero leaf splits into itself and the byte's leaf
    // under a new node, both placed right after it; the last unseen byte takes it over.
    int addLeaf(int symbol) {
        unseen_.erase(std::find(unseen_.begin(), unseen_.end(), static_cast<std::uint8_t>(symbol)));
        if (unseen_.empty()) {
            const int leaf = zero_;
            nodes_[leaf].symbol = symbol;
            leafOf_[symbol] = leaf;
            const int right = rightOf(leaf);
            nodes_[leaf].block =
                right != kNone && nodes_[right].weight == 1 ? nodes_[right].block : newBlock(leaf);
            zero_ = kNone;
            return leaf;
        }
        const int leaf = static_cast<int>(nodes_.size());
        const int inner = leaf + 1;
        nodes_.push_back(Node{0, inner, kNone, kNone, symbol, 0, kNone});
        nodes_.push_back(Node{0, nodes_[zero_].parent, zero_, leaf, kNone, 0, kNone});
        const bool first = zero_ == root_;
        if (first)
            root_ = inner;
        else
            slotOf(zero_) = inner;
        nodes_[zero_].parent = inner;
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(nodes_[zero_].rank) + 1, {leaf, inner});
        for (std::size_t r = nodes_[zero_].rank + 1; r < order_.size(); ++r) nodes_[order_[r]].rank = r;
        if (first) {
            nodes_[leaf].block = newBlock(leaf);
            nodes_[inner].block = newBlock(inner);
        } else {
            const int right = rightOf(inner);
            nodes_[inner].block = nodes_[right].weight == 1 ? nodes_[right].block : newBlock(inner);
            nodes_[leaf].block = nodes_[inner].block;
        }
        leafOf_[symbol] = leaf;
        return leaf;
    }

    std::vector<Node> nodes_;
    std::vector<int> order_;
    std::vector<std::uint8_t> unseen_;
    std::vector<int> leaders_;  // of each block, by number
    std::array<int, kAlphabet> leafOf_{};
    int zero_ = 0, root_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<SectionDecoder> makeFgkDecoder() {
    return std::make_unique<FgkDecoder>();
}

}  // namespace vantorel::patch
