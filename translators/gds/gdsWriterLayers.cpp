// The shapes and placements of a layer, and those of a long layer in pieces on several threads.
#include "translators/gds/gdsWriter.h"

#include <algorithm>
#include <deque>
#include <future>
#include <thread>

namespace io::gds {
namespace {

/// A run of a layer's objects, and their elements once a thread has encoded them.
template <class T>
struct Piece {
    typename cdb::layerRange<T>::iterator first;
    size_t count = 0;
    /// Whether a thread may try to encode it.
    bool mayBeQuiet = true;
    EncodedRecords elements;
    /// Whether each of its objects was encoded quietly; else `elements` is incomplete, and the objects are
    /// written as any other, with their messages.
    bool isEncoded = false;
};

/// The pieces that are encoded at once, each on a thread of its own. A few keep well ahead of the system's
/// storing of the file, and each holds its elements until its turn.
size_t piecesAtOnce()
{
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 4);
}

} // namespace

void Writer::writeShapes(const cdb::lpp& layer, bool isViaCell)
{
    if (layer.layer() == cdb::Layer::Instances)
        return;
    // The shapes of a via cell are on no net; the filter has chosen among its placements.
    const auto passes = [&](const cdb::shape& shape) {
        return isViaCell || m_options.passesNetFilter(shape);
    };
    const auto write = [&](const cdb::shape& shape) {
        if (passes(shape))
            gdsWriteShapes(shape);
    };
    const Pairs pairs = quietPairsOf(layer.layer());
    if (pairs.empty() || layer.size() < 2 * m_shapesPerPiece) {
        for (const cdb::shape* shape : layer.as<cdb::shape>())
            write(*shape);
        return;
    }
    const auto encode = [&](EncodedRecords& elements, const cdb::shape& shape) {
        return !passes(shape) || ShapeEncoder(elements, m_options).encodeQuietly(shape, pairs);
    };
    writeInPieces(layer.as<cdb::shape>(), encode, write, [](const cdb::shape&) { return true; });
}

Pairs Writer::quietPairsOf(int layer) const
{
    // The shapes of system layers are skipped with a warning, and those of a layer without pairs warn.
    if (layer > cdb::Layer::FirstSystem && layer != cdb::Layer::Boundaries)
        return {};
    return tech().getLayerGDSPair(layer);
}

void Writer::writeInstances()
{
    const cdb::lpp* layer = m_view->getLpp(cdb::Layer::Instances);
    // The instance layer alone gives the skeleton of the hierarchy, without its leaves.
    const bool omitsLeaves = m_options.layers.outputLayer == cdb::Layer::Instances;
    const auto write = [&](const cdb::inst& instance) {
        const cdb::cellView* master = instance.getMaster();
        if (!master)
            db::warnNoPrompt("Unbound inst %s master %s skipped.\n", instance.name(), instance.cellName());
        else if (!omitsLeaves || master->getLpp(cdb::Layer::Instances))
            gdsWriteInst(instance, *master);
    };
    if (!layer || layer->size() < 2 * m_shapesPerPiece) {
        for (const cdb::inst* instance : m_view->insts())
            write(*instance);
        return;
    }
    const auto encode = [&](EncodedRecords& elements, const cdb::inst& instance) {
        BasicRecordWriter<EncodedRecords> records(elements);
        return (omitsLeaves && !instance.getMaster()->getLpp(cdb::Layer::Instances)) ||
               encodeQuietly(records, instance, m_options);
    };
    // A master is found here first, where a placement's may be looked up and kept: threads only read it. A
    // piece with an unbound placement is written here.
    const auto isBound = [](const cdb::inst& instance) { return instance.getMaster() != nullptr; };
    writeInPieces(m_view->insts(), encode, write, isBound);
}

template <class T, class Encode, class Write, class MayBeQuiet>
void Writer::writeInPieces(const cdb::layerRange<T>& objects, const Encode& encode, const Write& write,
                           const MayBeQuiet& mayBeQuiet)
{
    // Pieces are written in order, as they would have been on this thread: a piece with an object that
    // needs more than its own elements, such as one that is cut or reported, is written here when its turn
    // comes, so that every message comes in its place.
    const auto encodePiece = [&](Piece<T> piece) {
        auto object = piece.first;
        piece.isEncoded = true;
        for (size_t i = 0; i < piece.count && piece.isEncoded; ++i, ++object)
            piece.isEncoded = encode(piece.elements, **object);
        return piece;
    };

    const size_t atOnce = piecesAtOnce();
    std::vector<EncodedRecords> spares;
    std::deque<std::future<Piece<T>>> pending;
    const auto writeFirst = [&] {
        Piece<T> piece = pending.front().get();
        pending.pop_front();
        if (piece.isEncoded) {
            m_stream.write(piece.elements.bytes());
        } else {
            auto object = piece.first;
            for (size_t i = 0; i < piece.count; ++i, ++object)
                write(**object);
        }
        piece.elements.clear();
        spares.push_back(std::move(piece.elements));
    };

    for (auto object = objects.begin(); object != objects.end();) {
        Piece<T> piece;
        piece.first = object;
        for (; object != objects.end() && piece.count < m_shapesPerPiece; ++object) {
            piece.mayBeQuiet = piece.mayBeQuiet && mayBeQuiet(**object);
            ++piece.count;
        }
        if (spares.empty()) {
            // Room for the elements of most pieces, made here rather than on the thread that fills it.
            piece.elements.reserve(m_shapesPerPiece * 96);
        } else {
            piece.elements = std::move(spares.back());
            spares.pop_back();
        }
        if (pending.size() == atOnce)
            writeFirst();
        if (piece.mayBeQuiet) {
            pending.push_back(std::async(std::launch::async, encodePiece, std::move(piece)));
        } else {
            std::promise<Piece<T>> unencoded;
            unencoded.set_value(std::move(piece));
            pending.push_back(unencoded.get_future());
        }
    }
    while (!pending.empty())
        writeFirst();
}

} // namespace io::gds
