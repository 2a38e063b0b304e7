#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <mutex>

// One render's own state, made by whoever starts the render (the final render,
// each preview render) and reached by the pipeline, its stages and their
// tasks through RenderRecord::context. A pipeline object keeps nothing of
// a render, so renders through one pipeline (a preview beside the final
// render, two previews) run at once without meeting.
class RenderContext {
public:
    // What a pipeline prepares once per render for its stages and tasks to
    // share; a pipeline without such state makes none.
    class State {
    public:
        virtual ~State() = default;
        // The render has ended, by whatever way, and every task of it with
        // it: what its state held for its blocks goes (the state itself may
        // be kept for the next render).
        virtual void RenderEnded() {}
    };

    explicit RenderContext(std::shared_ptr<State> prepared = nullptr);
    RenderContext(RenderContext const&) = delete;
    RenderContext& operator=(RenderContext const&) = delete;
    ~RenderContext();

    // The pipeline's state for this render; null when it prepares none. Once
    // the render has ended it is only read (see RenderPipeline::KeepState).
    std::shared_ptr<State> const state;
    // The "Favor Speed Factor" preference (0..100 as stored) the render's
    // blocks are cut by, read when the render began.
    int speedFavor = kDefaultSpeedFavor;
    // The render's blocks write straight into its result, none into an
    // image of its own: a pipeline may cut the layer into fewer blocks than
    // its preference asks, and work each in pieces that fit its memory.
    bool blocksWriteStraightOut = false;
    // The render was started on a thread that drives another render
    // (Driving), from that one's waiting loop: it must not wait for the
    // other's room, which that one lets go only once this one returns.
    bool withinAnother = false;

    // While one lives, the thread drives a render to its end.
    class Driving {
    public:
        Driving();
        ~Driving();
        Driving(Driving const&) = delete;
        Driving& operator=(Driving const&) = delete;
        // Whether this thread drives a render now.
        static bool Here();
    };

    static constexpr int kDefaultSpeedFavor = 50;

    // How long the render waited for other programs, all its blocks
    // together: the time while any of them waited. A render waits for them
    // a bounded time in all, not each block again, and once it waited out
    // that time none of its blocks waits for them any more. Any thread.
    class OthersWaitedFor {
    public:
        // While one lives, a block waits for other programs.
        class Waiting {
        public:
            explicit Waiting(OthersWaitedFor& waited);
            ~Waiting();
            Waiting(Waiting const&) = delete;
            Waiting& operator=(Waiting const&) = delete;

        private:
            OthersWaitedFor& waited;
        };
        std::chrono::steady_clock::duration Waited() const;
        bool WaitedOut() const;
        void WaitOut();

    private:
        mutable std::mutex lock;
        int waiting = 0;
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::duration before{};
        bool out = false;
    };
    OthersWaitedFor othersWaitedFor;

    // Why the render fails, or was refused for want of memory
    // (RenderRefusedException), in words its user is told (translated), from
    // the first task (or the render's driver) that gave any; empty when none
    // did. With them, the file whose writing made it fail, where that did
    // (RenderFailure::ChangingFile). Any thread.
    void TellWhyItFails(QString const& words, QString const& changingFile = {}) {
        failure.Tell(words, changingFile);
    }
    QString WhyItFailed() const { return failure.Told(); }
    QString ChangingFile() const { return failure.ChangingFile(); }

private:
    // The words the first of the render's tasks to tell any told.
    class FirstWords {
    public:
        void Tell(QString const& words, QString const& changingFile);
        QString Told() const;
        QString ChangingFile() const;

    private:
        mutable std::mutex lock;
        QString words;
        QString changingFile;
    };

    FirstWords failure;
};

// The "Favor Speed Factor" preference as the user left it; the default when
// absent, 0 when it is no number.
int SpeedFavorPreference();
