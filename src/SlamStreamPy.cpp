/*
 * Binds the SLAM kind to Python. Frame reads go through Frame(), which raises the SlamF
 * not-initialised error before any field is touched. Map operations go through OnMap, which turns
 * a missing shared map into a printed line and a neutral result instead of an exception. Stream
 * operations first raise the kind's error when no SDK stream is held, then raise any SDK refusal
 * under the kind's error name. InitStreamArea registers the frame, map entry, map and stream
 * classes in that order.
 */
#include "BindingInternals.h"

#include "SlamStreamPy.h"

#include "CallbackPy.h"
#include "FilledObjects.h"
#include "Registration.h"

// --- frame -----------------------------------------------------------------------------------------

const ZelDev::CSlamFrame& CSlamFramePy::Frame() const
{
    // The guard comes before the dereference, so a wrapper without a frame raises "Slam Frame
    // hasn't initilized" instead of reading through a null handle.
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return *FramePtr();
}

// Each read repeats the guard through Frame() and returns the field by value, so Python gets a
// copy that does not point into the SDK frame.
ZelDev::CSlamPose CSlamFramePy::Pose4x4BodyToWorld() const { return Frame().PoseBodyToWorld; }

ZelDev::CSlamPose CSlamFramePy::Pose4x4WorldToBody() const { return Frame().PoseWorldToBody; }

ZelDev::ESlamState CSlamFramePy::State() const { return Frame().State; }

ZelDev::ESlamInternalState CSlamFramePy::InternalState() const { return Frame().InternalState; }

std::vector<signed char> CSlamFramePy::DebugTrace() const { return Frame().DebugTrace; }

// --- map -------------------------------------------------------------------------------------------

namespace
{
    // Calls `call` on the map, or, without one, writes `line` and gives `neutral()`.
    template <class Call, class Neutral>
    auto OnMap(const std::shared_ptr<ZelDev::CSlamMap>& map, const char* line, Neutral neutral, Call call)
        -> decltype(call(*map))
    {
        // The return type is fixed by `call`, so `neutral` must yield something convertible to it.
        // For at(), which returns a reference, the neutral has to return a reference too.
        if (!map)
        {
            ZelPy::WriteLine(line);
            return neutral();
        }
        return call(*map);
    }

    // kFalse is the neutral of every bool operation. kNothing serves the void ones, where `return
    // neutral();` is allowed because both sides are void.
    const auto kFalse = [] { return false; };
    const auto kNothing = [] {};
}

const ZelDev::CSlamMap::Point& CSlamMapPy::at(const uint32_t& key) const
{
    return OnMap(
        mMap, "CSlamMapPy::at() - Empty map",
        []() -> const ZelDev::CSlamMap::Point& {
            // The point is static so the returned reference stays valid after the lambda ends; a
            // local would dangle. Every at() on a missing map hands out this same default point.
            static const ZelDev::CSlamMap::Point none;
            return none;
        },
        [&key](const ZelDev::CSlamMap& map) -> const ZelDev::CSlamMap::Point& { return map.at(key); });
}

uint64_t CSlamMapPy::size() const
{
    return OnMap(mMap, "CSlamMapPy::size - Empty map", [] { return uint64_t(0); },
                 [](const ZelDev::CSlamMap& map) { return map.size(); });
}

bool CSlamMapPy::contains(const uint32_t& key) const
{
    return OnMap(mMap, "CSlamMapPy::contains - Empty map", kFalse,
                 [&key](const ZelDev::CSlamMap& map) { return map.contains(key); });
}

void CSlamMapPy::clear()
{
    OnMap(mMap, "CSlamMapPy::clear - Empty map", kNothing, [](ZelDev::CSlamMap& map) { map.clear(); });
}

bool CSlamMapPy::GoToBegin()
{
    // False comes both from a missing map and from the SDK's own false. Only the printed line
    // tells the two apart.
    return OnMap(mMap, "CSlamMapPy::GoToBegin - Empty map", kFalse, [](ZelDev::CSlamMap& map) { return map.GoToBegin(); });
}

bool CSlamMapPy::GoToEnd()
{
    return OnMap(mMap, "CSlamMapPy::GoToEnd - Empty map", kFalse, [](ZelDev::CSlamMap& map) { return map.GoToEnd(); });
}

void CSlamMapPy::GoToNext()
{
    OnMap(mMap, "CSlamMapPy::GoToNext - Empty map", kNothing, [](ZelDev::CSlamMap& map) { map.GoToNext(); });
}

void CSlamMapPy::GoToPrev()
{
    OnMap(mMap, "CSlamMapPy::GoToPrev - Empty map", kNothing, [](ZelDev::CSlamMap& map) { map.GoToPrev(); });
}

bool CSlamMapPy::IsInEnd() const
{
    return OnMap(mMap, "CSlamMapPy::IsInEnd - Empty map", kFalse,
                 [](const ZelDev::CSlamMap& map) { return map.IsInEnd(); });
}

bool CSlamMapPy::IsInBegin() const
{
    return OnMap(mMap, "CSlamMapPy::IsInBegin - Empty map", kFalse,
                 [](const ZelDev::CSlamMap& map) { return map.IsInBegin(); });
}

bool CSlamMapPy::IsCreated() const
{
    return OnMap(mMap, "CSlamMapPy::IsCreated - Empty map", kFalse,
                 [](const ZelDev::CSlamMap& map) { return map.IsCreated(); });
}

CSlamMapPairPy CSlamMapPy::GetCurrent() const
{
    // Without a map, Current is the default pair: key 0 and a default-constructed point.
    return OnMap(mMap, "CSlamMapPy::GetCurrent - Empty map", [] { return CSlamMapPairPy(); },
                 [](const ZelDev::CSlamMap& map) { return CSlamMapPairPy(map.GetCurrent()); });
}

// --- stream ----------------------------------------------------------------------------------------

// The SDK initialises on a copy of the caller's record with the interpreter lock released; the
// fields it changed are written back, also when it refused, and also before a signal handler's
// exception is raised. The others keep what other threads wrote meanwhile; another Init with the
// same record waits until this one has written back (FilledObjects.h).
void CSlamStreamPy::Init(ZelDev::Slam::CTransformationsParams& params, bool first, bool second)
{
    ZEL_KIND_GUARD();
    ZelPy::FillRecord(
        params,
        [&](ZelDev::Slam::CTransformationsParams& copy) { return mStream->Init(copy, first, second); },
        [](const ZelDev::CZelError& result) { ZEL_KIND_CHECK(result); });
}

// The shorter forms pass false for the missing flags, so Init(p) is Init(p, false, false) and
// Init(p, True) is Init(p, True, false).
void CSlamStreamPy::Init(ZelDev::Slam::CTransformationsParams& params) { Init(params, false, false); }

void CSlamStreamPy::Init(ZelDev::Slam::CTransformationsParams& params, bool first) { Init(params, first, false); }

ZelDev::Slam::CTransformationsParams CSlamStreamPy::TransformationsParams() const
{
    ZEL_KIND_GUARD();
    ZelDev::Slam::CTransformationsParams params;
    // The SDK fills a default-constructed record. On refusal the check raises, so a partly filled
    // record never reaches Python.
    ZEL_KIND_CHECK(mStream->GetTransformationsParams(params));
    return params;
}

void CSlamStreamPy::SetSlamPose(const ZelDev::Slam::CSetPose& pose)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetSlamPose(pose));
}

void CSlamStreamPy::LoadSlamMap(const std::string& path)
{
    ZEL_KIND_GUARD();
    // Loading and saving run with the interpreter lock released, so other Python threads can run
    // during the file operation.
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->LoadSlamMap(path));
}

void CSlamStreamPy::SaveSlamMap(const std::string& path)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->SaveSlamMap(path));
}

CSlamMapPy CSlamStreamPy::SlamMap() const
{
    ZEL_KIND_GUARD();
    std::shared_ptr<ZelDev::CSlamMap> map;
    // A refusal raises here. A map the SDK leaves null without refusing still yields a wrapper,
    // whose operations then print "Empty map" lines.
    ZEL_KIND_CHECK(mStream->GetSlamMap(map));
    return CSlamMapPy(std::move(map));
}

// --- registration ----------------------------------------------------------------------------------

static void DefineSlamFrame()
{
    // "SlamF" is registered with the base frame class as its Python base, so the base class's
    // reads also apply to SLAM frames.
    auto cls = ZelPy::Class<CSlamFramePy, CBaseFramePy>::Of();
    cls.def(py::init<std::shared_ptr<const ZelDev::CSlamFrame>>());
    cls.def_property_readonly("Pose4x4BodyToWorld", &CSlamFramePy::Pose4x4BodyToWorld);
    cls.def_property_readonly("Pose4x4WorldToBody", &CSlamFramePy::Pose4x4WorldToBody);
    cls.def_property_readonly("State", &CSlamFramePy::State);
    cls.def_property_readonly("InternalState", &CSlamFramePy::InternalState);
    cls.def_property_readonly("DebugTrace", &CSlamFramePy::DebugTrace);
}

static void DefineSlamMapPair()
{
    auto cls = ZelPy::Class<CSlamMapPairPy>::Of();
    cls.def(py::init<>());
    cls.def(py::init<const ZelDev::CSlamMap::Entry&>());
    cls.def_property_readonly("first", &CSlamMapPairPy::first);
    cls.def_property_readonly("second", &CSlamMapPairPy::second);
}

static void DefineSlamMap()
{
    auto cls = ZelPy::Class<CSlamMapPy>::Of();
    cls.def(py::init<>());
    cls.def(py::init<std::shared_ptr<ZelDev::CSlamMap>>());
    cls.def_property_readonly("size", &CSlamMapPy::size);
    // The stored point reaches Python as a "Point3DFloat" copy.
    cls.def("at", [](const CSlamMapPy& self, uint32_t key) { return CPoint3DFloatPy(self.at(key)); });
    cls.def("contains", &CSlamMapPy::contains);
    cls.def("clear", &CSlamMapPy::clear);
    cls.def("GoToBegin", &CSlamMapPy::GoToBegin);
    cls.def("GoToEnd", &CSlamMapPy::GoToEnd);
    cls.def("GoToNext", &CSlamMapPy::GoToNext);
    cls.def("GoToPrev", &CSlamMapPy::GoToPrev);
    cls.def("IsInEnd", &CSlamMapPy::IsInEnd);
    cls.def("IsInBegin", &CSlamMapPy::IsInBegin);
    cls.def("IsCreated", &CSlamMapPy::IsCreated);
    // Current is a property, so each read in Python calls GetCurrent and copies the entry under
    // the map's cursor.
    cls.def_property_readonly("Current", &CSlamMapPy::GetCurrent);
}

static void DefineSlamStream()
{
    using Slam = CSlamStreamPy;
    using Params = ZelDev::Slam::CTransformationsParams;
    ZelPy::StreamClass<Slam> stream;
    ZelPy::OwnOperations<Slam> own;
    // The three Init overloads are added through the beforeGetFrame hook, so they take that place
    // in the shared operations' sequence. Python tries them in the order defined here.
    own.withHandle = false;
    own.beforeGetFrame = [](ZelPy::Class<Slam>& cls) {
        cls.def("Init", py::overload_cast<Params&>(&Slam::Init));
        cls.def("Init", py::overload_cast<Params&, bool>(&Slam::Init));
        cls.def("Init", py::overload_cast<Params&, bool, bool>(&Slam::Init));
    };
    ZelPy::Class<Slam>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    cls.def_property_readonly("TransformationsParams", &Slam::TransformationsParams);
    cls.def("SetSlamPose", &Slam::SetSlamPose);
    cls.def("LoadSlamMap", &Slam::LoadSlamMap);
    cls.def("SaveSlamMap", &Slam::SaveSlamMap);
    cls.def_property_readonly("SlamMap", &Slam::SlamMap);
}

// The four definitions run in this order: frame, map entry, map, stream.
template <>
void ZelPy::InitStreamArea<CSlamStreamPy>(py::module_&)
{
    DefineSlamFrame();
    DefineSlamMapPair();
    DefineSlamMap();
    DefineSlamStream();
}
