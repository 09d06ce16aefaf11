// Compiled tests of the stand-in streams' delivery, which the module's stream callbacks rely on:
// where a callback runs and what it receives, that unregistering and stopping wait for a call in
// flight (a waiting Register showing as one), that a callback may stop or drop its own stream, what a delivery thread that lets go of
// its share of the stream does, that frames keep their pixels (also while a flooding stream
// reuses the frames nobody holds), that a restarted stream gives frames of its new run only, what
// the injection stream reports of the frames it takes, the journal and scripting the other
// tests read and drive, and the pause and the held operations with which they decide when a
// wait ends.
//
// Every check waits for what it checks (ZelTest::WaitUntil): none counts what happened within a
// fixed time, so that the tests pass on one core, under load and under a sanitizer alike.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Check.h"
#include "SimCore.h"
#include "SimStreams.h"

namespace
{

    using namespace ZelDev;
    using namespace std::chrono_literals;

    using ZelTest::WaitUntil;

    bool ok(const CZelError& e) { return static_cast<int>(e) == 0; }

    std::shared_ptr<CDepthStream> depth() { return ZelSim::MakeStream<CDepthStream>({}); }

    void callbackRunsOnTheDeliveryThreadWithTheStream()
    {
        ZelSim::Reset();
        auto stream = depth();
        std::promise<std::tuple<std::thread::id, bool, uint32_t, int>> first;
        std::atomic<bool> done{false};
        CHECK(ok(stream->Register(
            [&, raw = stream.get()](std::shared_ptr<CDepthStream> s, std::shared_ptr<const CImageFrame> f, CZelError e) {
                if (!done.exchange(true))
                    first.set_value({std::this_thread::get_id(), s.get() == raw, f ? f->FrameIndex : 0u,
                                     static_cast<int>(e)});
            },
            0)));
        CHECK(ok(stream->Start("")));
        auto [thread, same, index, code] = first.get_future().get();
        CHECK(thread != std::this_thread::get_id());
        CHECK(same && index == 1 && code == 0);
        CHECK(ok(stream->Stop()));
    }

    void unregisteringWaitsForTheCallInFlight()
    {
        ZelSim::Reset();
        auto stream = depth();
        std::atomic<bool> inside{false}, finished{false};
        stream->Register(
            [&](auto, auto, auto) {
                inside = true;
                std::this_thread::sleep_for(100ms);
                finished = true;
            },
            0);
        stream->Start("");
        while (!inside)
            std::this_thread::sleep_for(1ms);
        CHECK(ok(stream->Register(nullptr, 0)));
        CHECK(finished);
        stream->Stop();
    }

    // A Register that waits for a call in flight counts as a "waiting register" until the call
    // has returned; one made from inside the call does not wait.
    void registerWaitingForTheCallInFlightShowsAsWaiting()
    {
        ZelSim::Reset();
        auto stream = depth();
        std::promise<void> inside;
        std::atomic<bool> once{false}, sawWaiting{false};
        stream->Register(
            [&](std::shared_ptr<CDepthStream> s, auto, auto) {
                if (once.exchange(true))
                    return;
                s->Register([](auto, auto, auto) {}, 0);
                CHECK(ZelSim::Live("waiting register") == 0);
                inside.set_value();
                sawWaiting = WaitUntil([] { return ZelSim::Live("waiting register") == 1; });
            },
            0);
        stream->Start("");
        inside.get_future().wait();
        CHECK(ok(stream->Register(nullptr, 0)));
        CHECK(sawWaiting);
        CHECK(ZelSim::Live("waiting register") == 0);
        stream->Stop();
    }

    void callbackMayStopAndDropItsOwnStream()
    {
        ZelSim::Reset();
        auto stream = depth();
        std::promise<void> stopped;
        std::atomic<bool> once{false};
        stream->Register(
            [&](std::shared_ptr<CDepthStream> s, auto, auto) {
                if (once.exchange(true))
                    return;
                s->Stop();
                s->Register(nullptr, 0);
                stopped.set_value();
            },
            0);
        stream->Start("");
        CHECK(stopped.get_future().wait_for(30s) == std::future_status::ready);
        CHECK(stream->State() == eInitialized);
        // The last share dropped on the delivery thread itself.
        std::weak_ptr<CDepthStream> weak = stream;
        std::promise<void> dropped;
        std::atomic<bool> dropOnce{false};
        std::shared_ptr<CDepthStream> holder = stream;
        stream->Register(
            [&](auto, auto, auto) {
                if (!dropOnce.exchange(true))
                {
                    holder.reset();
                    dropped.set_value();
                }
            },
            0);
        stream.reset();
        holder->Start("");
        CHECK(dropped.get_future().wait_for(30s) == std::future_status::ready);
        CHECK(WaitUntil([&] { return weak.expired(); }));
    }

    // callback.release_delay_ms: after each call the delivery thread keeps its share of the stream
    // for the delay, lets go of it and calls again for the frame without the stream, unless its
    // share was the last one. The stream stays valid for that call, also while it is destroyed.
    void delayedReleaseCallsAgainWithoutTheStream()
    {
        ZelSim::Reset();
        ZelSim::SetValue("callback.release_delay_ms", 20LL);
        {
            auto stream = depth();
            std::mutex mutex;
            std::vector<std::pair<bool, uint32_t>> calls;  // (with the stream, frame index)
            stream->Register(
                [&](std::shared_ptr<CDepthStream> s, std::shared_ptr<const CImageFrame> f, auto) {
                    std::lock_guard<std::mutex> lock(mutex);
                    calls.emplace_back(s != nullptr, f ? f->FrameIndex : 0u);
                },
                0);
            stream->Start("");
            CHECK(WaitUntil([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return calls.size() >= 4;
            }));
            stream->Stop();
            std::lock_guard<std::mutex> lock(mutex);
            for (size_t i = 0; i + 1 < calls.size(); i += 2)
                CHECK(calls[i].first && !calls[i + 1].first && calls[i].second == calls[i + 1].second);
        }
        {
            // The callable drops the only other share: the delivery thread's goes last, on that
            // thread, and no call without the stream follows.
            auto stream = depth();
            const std::weak_ptr<CDepthStream> weak = stream;
            std::shared_ptr<CDepthStream> holder = stream;
            std::atomic<int> with{0}, without{0};
            // Set once the callable has let go of `holder`: the main thread waits for it before it
            // touches `holder` again (its destruction at the end of the block), which orders the
            // two threads' uses of it. The stream's expiry alone orders nothing.
            std::promise<void> released;
            std::future<void> releasedThere = released.get_future();
            stream->Register(
                [&](std::shared_ptr<CDepthStream> s, auto, auto) {
                    if (!s)
                    {
                        ++without;
                        return;
                    }
                    ++with;
                    if (holder)
                    {
                        holder.reset();
                        released.set_value();
                    }
                },
                0);
            stream.reset();
            holder->Start("");
            CHECK(releasedThere.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
            CHECK(WaitUntil([&] { return weak.expired(); }));
            CHECK(with == 1 && without == 0);
        }
        {
            // The last other share goes during the call without the stream: the destruction waits
            // for the call, which ends once the destruction has begun.
            auto stream = depth();
            const std::weak_ptr<CDepthStream> weak = stream;
            std::promise<void> without;
            std::atomic<bool> once{false};
            stream->Register(
                [&](std::shared_ptr<CDepthStream> s, auto, auto) {
                    if (s || once.exchange(true))
                        return;
                    without.set_value();
                    CHECK(WaitUntil([&] { return weak.expired(); }));
                },
                0);
            stream->Start("");
            CHECK(without.get_future().wait_for(30s) == std::future_status::ready);
            stream.reset();
            CHECK(weak.expired());
        }
        ZelSim::Reset();
    }

    // A flooding stream calls back frame after frame, not at its frame rate: at one frame in ten
    // seconds, the calls waited for here would take minutes.
    void scriptedDeliveriesAndFlood()
    {
        ZelSim::Reset();
        ZelSim::SetValue("stream.flood", 1LL);
        ZelSim::SetValue("stream.fps", 0.1);
        ZelSim::ScriptEmpty("CDepthStream::Callback", 1);
        ZelSim::ScriptFailure("CDepthStream::Callback", 0x05000022, "", 1);
        auto stream = depth();
        std::mutex mutex;
        int calls = 0, empty = 0, failed = 0;
        stream->Register(
            [&](auto, std::shared_ptr<const CImageFrame> f, CZelError e) {
                std::lock_guard<std::mutex> lock(mutex);
                ++calls;
                empty += !f;
                failed += !ok(e);
            },
            0);
        stream->Start("");
        const int wanted = 40;
        CHECK(WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return calls >= wanted;
        }));
        stream->Stop();
        std::lock_guard<std::mutex> lock(mutex);
        CHECK(empty == 1 && failed == 1);
        CHECK(calls >= wanted);
    }

    // The second request can only time out: the next frame is 100 s away.
    void pollingWaitsTimesOutAndKeepsPixels()
    {
        ZelSim::Reset();
        ZelSim::SetValue("stream.fps", 0.01);
        ZelSim::SetValue("frame.format", 3LL); // 4 bytes per pixel
        auto stream = depth();
        std::shared_ptr<const CImageFrame> frame;
        CHECK(!ok(stream->GetFrame(frame, 0)) && !frame); // not started
        stream->SetFrameTimeout(2500);
        stream->Start("");
        CHECK(ok(stream->GetFrame(frame, 0)) && frame);
        const auto began = std::chrono::steady_clock::now();
        std::shared_ptr<const CImageFrame> next;
        const CZelError timedOut = stream->GetFrame(next, 0);
        const auto waited = std::chrono::steady_clock::now() - began;
        CHECK(static_cast<int>(timedOut) == 0x050003E8 && !next);
        // The stream's own time-out, longer than the default of 2 s: a bound from below holds on
        // any machine.
        CHECK(waited >= 2500ms);
        stream.reset();
        const auto* pixels = reinterpret_cast<const uint32_t*>(frame->GetData());
        CHECK(frame->BytesPerPixel() == 4 && pixels[0] == 1 && pixels[640 * 480 - 1] == 640u * 480u);
        CHECK(ZelSim::Live("frame") == 1);
        frame.reset();
        CHECK(ZelSim::Live("frame") == 0 && ZelSim::Live("stream") == 0);
    }

    // Whether `frame` is what the device made as its frame n (pattern, metadata, geometry).
    bool isFrameAsMade(const CImageFrame& frame, uint32_t width, uint32_t height)
    {
        const uint32_t n = frame.FrameIndex;
        const auto* pixels = reinterpret_cast<const uint16_t*>(frame.GetData());
        bool same = frame.Width() == width && frame.Height() == height && frame.BytesPerPixel() == 2 &&
                    frame.DataSize() == width * height * 2u && frame.OffsetX() == 0 && frame.OffsetY() == 0 &&
                    frame.SourceWidth() == 0 && frame.Timestamp == n * 1000ull &&
                    frame.StreamTimestamp == n * 1000ull + 2 && frame.Valid && frame.Score == 100;
        for (uint32_t i = 0; same && i < width * height; ++i)
            same = pixels[i] == static_cast<uint16_t>(n + i);
        return same;
    }

    // Sets up a flooding depth stream of small frames.
    std::shared_ptr<CDepthStream> floodingDepth(uint32_t width, uint32_t height)
    {
        ZelSim::Reset();
        ZelSim::SetValue("stream.flood", 1LL);
        ZelSim::SetValue("frame.width", static_cast<long long>(width));
        ZelSim::SetValue("frame.height", static_cast<long long>(height));
        return depth();
    }

    // A frame someone holds and the index it had when taken.
    struct HeldFrame
    {
        std::shared_ptr<const CImageFrame> frame;
        uint32_t index;
    };

    // A flooding stream makes frames back to back and makes the frames nobody holds any more into
    // new ones: a frame held by a request or by the callback is never made into another, however
    // many frames follow. Nobody writes into a frame here: what a held frame shows is the
    // stand-in's doing alone.
    void heldFramesNeverChangeWhileTheStreamFloods()
    {
        const uint32_t width = 64, height = 8;
        auto stream = floodingDepth(width, height);
        const long long before = ZelSim::Live("frame");
        const size_t wanted = 20;
        std::mutex mutex;
        std::vector<HeldFrame> fromCallback;
        uint32_t delivered = 0;
        stream->Register(
            [&](auto, std::shared_ptr<const CImageFrame> f, auto) {
                std::lock_guard<std::mutex> lock(mutex);
                if (f && ++delivered % 7 == 0 && fromCallback.size() < wanted)
                    fromCallback.push_back({f, f->FrameIndex});
            },
            0);
        stream->SetFrameTimeout(30000);
        CHECK(ok(stream->Start("")));
        // New frames from requests, until as many are held as from the callback.
        std::vector<HeldFrame> fromRequests;
        uint32_t newest = 0;
        auto pollNewest = [&] {
            std::shared_ptr<const CImageFrame> frame;
            if (!ok(stream->GetFrame(frame, 0)) || !frame || frame->FrameIndex == newest)
                return std::shared_ptr<const CImageFrame>();
            newest = frame->FrameIndex;
            return frame;
        };
        CHECK(WaitUntil([&] {
            if (auto frame = pollNewest())
                fromRequests.push_back({frame, frame->FrameIndex});
            std::lock_guard<std::mutex> lock(mutex);
            return fromRequests.size() >= wanted && fromCallback.size() >= wanted;
        }));
        // Many frames after the last one held: every frame held was replaced as the newest long ago.
        const uint32_t lastHeld = std::max(fromRequests.empty() ? 0u : fromRequests.back().index, [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return fromCallback.empty() ? 0u : fromCallback.back().index;
        }());
        CHECK(WaitUntil([&] {
            pollNewest();
            return newest > lastHeld + 1000;
        }));
        CHECK(ok(stream->Stop()));
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto* held : {&fromRequests, &fromCallback})
            CHECK(held->size() >= wanted && std::all_of(held->begin(), held->end(), [&](const HeldFrame& h) {
                      return h.frame->FrameIndex == h.index && isFrameAsMade(*h.frame, width, height);
                  }));
        fromRequests.clear();
        fromCallback.clear();
        stream->Register(nullptr, 0);
        stream.reset();
        CHECK(ZelSim::Live("frame") == before);
    }

    // A frame a holder wrote into and let go is made into a later frame, which must be exactly
    // the frame of its index. Without a callback the requests hold the only other share of a
    // frame, so the test writes into frames nobody else reads.
    void reusedFramesComeBackAsMadeAfterAHolderWroteIntoThem()
    {
        const uint32_t width = 64, height = 8;
        auto stream = floodingDepth(width, height);
        stream->SetFrameTimeout(30000);
        CHECK(ok(stream->Start("")));
        std::set<const CImageFrame*> written;
        bool asMade = true;
        uint32_t last = 0;
        int reused = 0;
        CHECK(WaitUntil([&] {
            std::shared_ptr<const CImageFrame> frame;
            if (!ok(stream->GetFrame(frame, 0)) || !frame)
            {
                asMade = false;
                return true;
            }
            // The newest frame again (it may come twice) carries what was written below.
            if (frame->FrameIndex == last)
                return false;
            asMade = asMade && frame->FrameIndex > last && isFrameAsMade(*frame, width, height);
            last = frame->FrameIndex;
            reused += written.count(frame.get()) != 0;
            // What a holder may do to a frame before it lets go.
            auto& changed = const_cast<CImageFrame&>(*frame);
            std::memset(changed.GetData(), 0xFF, 16);
            changed.SetOffsetX(5);
            changed.SetSourceWidth(9);
            changed.Timestamp = 7;
            changed.Valid = false;
            written.insert(frame.get());
            return !asMade || reused >= 100;
        }));
        CHECK(asMade && reused >= 100);
        CHECK(ok(stream->Stop()));
    }

    // Every run leaves frames nobody took (the device floods while the test sleeps); the first
    // request after the next start must wait for a frame of that run, never succeed without one.
    void restartedStreamGivesOnlyFramesOfItsNewRun()
    {
        ZelSim::Reset();
        ZelSim::SetValue("stream.flood", 1LL);
        ZelSim::SetValue("frame.width", 16LL);
        ZelSim::SetValue("frame.height", 12LL);
        auto stream = depth();
        uint32_t newest = 0;
        int empty = 0, stale = 0, failed = 0;
        for (int cycle = 0; cycle < 200; ++cycle)
        {
            stream->Start("");
            std::shared_ptr<const CImageFrame> frame;
            const CZelError e = stream->GetFrame(frame, 0);
            if (!ok(e))
                failed += static_cast<int>(e) != 0x050003E8;
            else if (!frame)
                ++empty;
            else if (frame->FrameIndex <= newest)
                ++stale;
            std::this_thread::sleep_for(1ms);
            if (ok(stream->GetFrame(frame, 0)) && frame)
                newest = std::max(newest, frame->FrameIndex);
            stream->Stop();
        }
        CHECK(empty == 0);
        CHECK(stale == 0);
        CHECK(failed == 0);
        CHECK(newest > 0);
    }

    void journalRecordsOnlyWhileOnInTheOrderOfTheCalls()
    {
        ZelSim::Reset();
        ZelSim::SetJournaling(false);
        auto first = depth();
        auto second = ZelSim::MakeStream<CImageStream>({});
        std::shared_ptr<const CImageFrame> frame;
        first->SetFrameTimeout(30000);
        first->Start("off");
        CHECK(ok(first->GetFrame(frame, 3)) && frame);
        first->Stop();
        CHECK(ZelSim::Journal().empty());

        ZelSim::SetJournaling(true);
        ZelSim::Reset();
        CHECK(ZelSim::Journaling()); // reset keeps the setting
        first->Start("a");
        second->Start(std::string("b")); // a bare literal would pick the start with a flag
        CHECK(ok(first->GetFrame(frame, 7)) && frame);
        second->Stop();
        first->Stop();
        const auto journal = ZelSim::Journal();
        const std::vector<std::pair<std::string, ZelSim::Args>> expected{
            {"CDepthStream::Start", {"a"}}, {"CImageStream::Start", {"b"}}, {"CDepthStream::GetFrame", {"7"}},
            {"CImageStream::Stop", {}},     {"CDepthStream::Stop", {}}};
        CHECK(journal.size() == expected.size());
        for (size_t i = 0; i < std::min(journal.size(), expected.size()); ++i)
            CHECK(journal[i].op == expected[i].first && journal[i].args == expected[i].second);
        ZelSim::ClearJournal();
        CHECK(ZelSim::Journal().empty());
    }

    // Scripted failures and empty results apply whether or not the journal records, for as many
    // calls as scripted; then the stand-in answers as before.
    void scriptingWorksWithTheJournalOff()
    {
        ZelSim::Reset();
        ZelSim::SetJournaling(false);
        ZelSim::SetValue("stream.flood", 1LL);
        auto stream = depth();
        stream->SetFrameTimeout(30000);
        stream->Start("");
        std::shared_ptr<const CImageFrame> frame;
        ZelSim::ScriptFailure("CDepthStream::GetFrame", 0x05000777, "scripted", 2);
        ZelSim::ScriptEmpty("CDepthStream::GetFrame", 1);
        CHECK(static_cast<int>(stream->GetFrame(frame, 0)) == 0x05000777);
        CHECK(static_cast<std::string>(stream->GetFrame(frame, 0)) == "scripted");
        CHECK(ok(stream->GetFrame(frame, 0)) && !frame);
        CHECK(ok(stream->GetFrame(frame, 0)) && frame);
        ZelSim::ScriptFailure("CDepthStream::GetFrame", 0x05000778, "", -1);
        for (int i = 0; i < 3; ++i)
            CHECK(static_cast<int>(stream->GetFrame(frame, 0)) == 0x05000778);
        ZelSim::ScriptFailure("CDepthStream::GetFrame", 0, "", 0);
        CHECK(ok(stream->GetFrame(frame, 0)) && frame);
        stream->Stop();
        CHECK(ZelSim::Journal().empty());
        ZelSim::SetJournaling(true);
    }

    // How many calls of `op` the journal holds.
    size_t journaled(const std::string& op)
    {
        const auto journal = ZelSim::Journal();
        return static_cast<size_t>(
            std::count_if(journal.begin(), journal.end(), [&](const ZelSim::JournalEntry& e) { return e.op == op; }));
    }

    // A paused stream makes no frame until the pause ends; a frame request held by its delay
    // ("<S>::GetFrame.delay_ms" -1) looks for a frame only once the value changes. (The check
    // that the held request has not returned looks after a wait: on a slow machine it may look
    // too early and pass, never fail.)
    void pausedStreamAndHeldRequestGoOnWhenTheTestSays()
    {
        ZelSim::Reset();
        ZelSim::SetJournaling(true);
        ZelSim::SetValue("stream.paused", 1LL);
        ZelSim::SetValue("stream.fps", 0.01); // frame 1 once the pause ends, frame 2 100 s later
        auto stream = depth();
        stream->SetFrameTimeout(1);
        stream->Start("");
        auto request = [&stream] {
            std::shared_ptr<const CImageFrame> frame;
            const int code = static_cast<int>(stream->GetFrame(frame, 0));
            return std::make_pair(code, frame ? frame->FrameIndex : 0u);
        };
        CHECK(request() == std::make_pair(0x050003E8, 0u));
        CHECK(ZelSim::Live("frame") == 0);
        ZelSim::ClearValue("stream.paused");
        stream->SetFrameTimeout(30000);
        CHECK(request() == std::make_pair(0, 1u));

        ZelSim::SetValue("CDepthStream::GetFrame.delay_ms", -1LL);
        stream->SetFrameTimeout(1);
        auto held = std::async(std::launch::async, request);
        CHECK(WaitUntil([] { return journaled("CDepthStream::GetFrame") == 3; }));
        CHECK(held.wait_for(100ms) == std::future_status::timeout);
        ZelSim::SetValue("CDepthStream::GetFrame.delay_ms", 0LL);
        CHECK(held.get() == std::make_pair(0x050003E8, 0u));
        stream->Stop();
        ZelSim::Reset();
    }

    // A negative delay holds the operation until the value changes; the operation then acts.
    void negativeDelayHoldsTheOperationUntilTheValueChanges()
    {
        ZelSim::Reset();
        ZelSim::SetJournaling(true);
        ZelSim::SetValue("CDepthStream::Start.delay_ms", -1LL);
        auto stream = depth();
        auto start = std::async(std::launch::async, [&stream] { return stream->Start(""); });
        CHECK(WaitUntil([] { return journaled("CDepthStream::Start") == 1; }));
        CHECK(start.wait_for(100ms) == std::future_status::timeout);
        CHECK(stream->State() != eStarted);
        ZelSim::SetValue("CDepthStream::Start.delay_ms", 0LL);
        CHECK(ok(start.get()));
        CHECK(stream->State() == eStarted);
        stream->Stop();
        ZelSim::Reset();
    }

    // What the injection stream journals is what the tests compare with the file's pixels.
    void injectionStreamJournalsWhatItTakesAndNeverReadsPastAFrame()
    {
        ZelSim::Reset();
        ZelSim::SetJournaling(true);
        auto stream = ZelSim::MakeStream<CInjectionStream>({});
        std::shared_ptr<CImageFrame> frame;
        CHECK(ok(stream->CreateFrame(frame, 16)) && frame && frame->DataSize() == 16 && frame->GetData());
        std::memcpy(frame->GetData(), "123456789", 9);
        frame->SetWidth(3);
        frame->SetHeight(3);
        frame->SetSourceWidth(4);
        frame->SetSourceHeight(5);
        frame->SetOffsetX(1);
        frame->SetOffsetY(2);
        frame->SetDataSize(9);
        CHECK(ok(stream->InjectFrame(frame)));
        frame->SetDataSize(17); // more than the frame holds
        CHECK(ok(stream->InjectFrame(frame)));
        CHECK(ok(stream->InjectFrame(nullptr)));
        const auto journal = ZelSim::Journal();
        CHECK(journal.size() == 4);
        if (journal.size() == 4)
        {
            // 3421780262: the CRC-32 of "123456789".
            const ZelSim::Args first{"3", "3", "4", "5", "1", "2", "9", "0", "3421780262"};
            CHECK(journal[1].op == "CInjectionStream::InjectFrame" && journal[1].args == first);
            CHECK(journal[2].args.back() == "overrun" && journal[3].args == ZelSim::Args{"none"});
        }
        CHECK(ZelSim::Live("frame") == 1);
        frame.reset();
        CHECK(ZelSim::Live("frame") == 0);
    }
}

int main()
{
    const ::ZelTest::OwnLog log("zel_sim_stream_tests");
    callbackRunsOnTheDeliveryThreadWithTheStream();
    unregisteringWaitsForTheCallInFlight();
    registerWaitingForTheCallInFlightShowsAsWaiting();
    callbackMayStopAndDropItsOwnStream();
    delayedReleaseCallsAgainWithoutTheStream();
    scriptedDeliveriesAndFlood();
    pollingWaitsTimesOutAndKeepsPixels();
    heldFramesNeverChangeWhileTheStreamFloods();
    reusedFramesComeBackAsMadeAfterAHolderWroteIntoThem();
    restartedStreamGivesOnlyFramesOfItsNewRun();
    journalRecordsOnlyWhileOnInTheOrderOfTheCalls();
    scriptingWorksWithTheJournalOff();
    injectionStreamJournalsWhatItTakesAndNeverReadsPastAFrame();
    pausedStreamAndHeldRequestGoOnWhenTheTestSays();
    negativeDelayHoldsTheOperationUntilTheValueChanges();
    std::printf("%s\n", ::ZelTest::Failures() ? "stand-in stream tests FAILED" : "stand-in stream tests passed");
    return ::ZelTest::Failures() ? 1 : 0;
}
