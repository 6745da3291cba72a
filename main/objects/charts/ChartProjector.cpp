/*
 * Gathers and converts runs of points on a worker thread, or on the caller's own when there is no
 * worker or it has not reached the run. A run is filled through add or addToGather, handed to
 * submit, and read after finish; its state goes from gathering through waiting and working to
 * done, or straight to done when it needs no work. The queue, the ending flag and the states of
 * queued runs are shared under mutex_, and changed_ wakes whoever waits on them. The conversion
 * runs unlocked, since a run marked working belongs to one thread.
 */
#include "objects/charts/ChartProjector.h"

#include "objects/charts/S57_object.h"

#include <algorithm>
#include <utility>

// With 5 points held, grow(3) returns 5 and leaves zeros at 5 to 7 for the caller to fill; ring
// ends are untouched.
std::size_t ChartProjector::Points::grow(std::size_t n)
{
    const std::size_t start = x.size();
    x.resize(start + n);
    y.resize(start + n);
    z.resize(start + n);
    return start;
}

void ChartProjector::Points::clear()
{
    x.clear();
    y.clear();
    z.clear();
    ringEnds.clear();
}

void ChartProjector::Points::reserve(std::size_t n)
{
    x.reserve(n);
    y.reserve(n);
    z.reserve(n);
}

// A part without points fits anywhere, as does an unrelated one. Points taken as read exclude a
// transformation and the reverse, because project converts the whole list in one call.
bool ChartProjector::Run::takes(Route route, const kyrx::ogr::CoordinateTransformation& through, bool withPoints) const
{
    if (!withPoints || route == Route::unrelated) return true;
    if (route == Route::asRead) return !transformation;
    return !pointsAsRead_ && (!transformation || transformation.sameAs(through));
}

void ChartProjector::Run::add(Part part, const Points& points, const kyrx::ogr::CoordinateTransformation& through)
{
    // The places are taken before the points are appended: with 5 points in the run, a feature of
    // 3 gets first 5 and count 3.
    part.first = static_cast<std::uint32_t>(read.size());
    part.count = static_cast<std::uint32_t>(points.size());
    part.firstRing = static_cast<std::uint32_t>(read.ringEnds.size());
    part.rings = static_cast<std::uint32_t>(points.ringEnds.size());
    // A part without points must not settle the run's route, or it would shut out parts that takes
    // should still accept.
    if (part.count != 0) {
        if (part.route == Route::projected && !transformation) transformation = through;
        if (part.route == Route::asRead) pointsAsRead_ = true;
    }
    read.x.insert(read.x.end(), points.x.begin(), points.x.end());
    read.y.insert(read.y.end(), points.y.begin(), points.y.end());
    read.z.insert(read.z.end(), points.z.begin(), points.z.end());
    read.ringEnds.insert(read.ringEnds.end(), points.ringEnds.begin(), points.ringEnds.end());
    parts.push_back(std::move(part));
}

// The point count is not known yet, so withGeometry decides whether the part settles the run's
// route; the part's places wait for gather.
void ChartProjector::Run::addToGather(Part part, const kyrx::ogr::CoordinateTransformation& through, bool withGeometry)
{
    toGather_ = true;
    if (withGeometry) {
        if (part.route == Route::projected && !transformation) transformation = through;
        if (part.route == Route::asRead) pointsAsRead_ = true;
    }
    parts.push_back(std::move(part));
}

// Takes no lock, so a submitted run must be finished first: the queue or the thread may still hold
// a pointer to it.
void ChartProjector::Run::clear()
{
    parts.clear();
    toGather_ = false;
    read.clear();
    transformation = kyrx::ogr::CoordinateTransformation();
    state_ = State::gathering;
    converted_ = false;
    pointsAsRead_ = false;
    projected_.clear();
    serial_ = 0;
    prototype_ = kyrx::ogr::CoordinateTransformation();
}

void ChartProjector::Run::reserve(std::size_t partCount, std::size_t pointCount)
{
    parts.reserve(partCount);
    read.reserve(pointCount);
    projected_.reserve(pointCount);
}

ChartProjector::Run& ChartProjector::run(int which, std::size_t parts, std::size_t points)
{
    Run& run = runs_[which == 0 ? 0 : 1];
    run.reserve(parts, points);
    return run;
}

ChartProjector::ChartProjector(bool onThread)
{
    if (onThread) thread_ = std::thread([this] { work(); });
}

ChartProjector::ChartProjector() : ChartProjector(std::thread::hardware_concurrency() > 1) {}

ChartProjector::~ChartProjector()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so that the thread cannot miss it between testing its condition and
        // going to sleep.
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ChartProjector::submit(Run& run)
{
    // A run still to be gathered has no points yet, so an empty list only counts as nothing to do
    // when toGather_ is false.
    if (!run.toGather_ && (!run.transformation || run.points() == 0)) {
        run.state_ = Run::State::done;
        return;
    }
    if (run.transformation && !run.transformation.sameAs(original_)) {
        original_ = run.transformation;
        // The thread copies a copy: the transformation itself stays this
        // thread's alone.
        prototype_ = thread_.joinable() ? original_.clone() : kyrx::ogr::CoordinateTransformation();
        // Numbers start at 1 for the first transformation, while the thread starts from 0, so its
        // first projected run makes it clone.
        ++serial_;
    }
    run.serial_ = run.transformation ? serial_ : 0;
    run.prototype_ = run.transformation ? prototype_ : kyrx::ogr::CoordinateTransformation();
    if (!thread_.joinable()) {
        run.state_ = Run::State::waiting;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The state is set before the run can be seen in the queue, under the same lock the thread
        // takes it with.
        run.state_ = Run::State::waiting;
        waiting_.push_back(&run);
    }
    changed_.notify_all();
}

void ChartProjector::finish(Run& run)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A run never submitted returns at once, unprojected.
        if (run.state_ == Run::State::gathering || run.state_ == Run::State::done) return;
        if (run.state_ == Run::State::working) {
            changed_.wait(lock, [&run] { return run.state_ == Run::State::done; });
            return;
        }
        // Not started on: projected here, with a copy of this thread's own.
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &run), waiting_.end());
        // Out of the queue and marked under one lock, so the thread cannot start on the same run.
        run.state_ = Run::State::working;
    }
    gather(run, scratch_);
    if (run.transformation && run.points() != 0) {
        // The clone is kept between calls and made anew only when the transformation differs from
        // the last one used here.
        if (!ownOf_.sameAs(run.transformation)) {
            own_ = run.transformation.clone();
            ownOf_ = run.transformation;
        }
        project(run, own_);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Nobody is notified: the thread waits only for a queued run or the end, and neither changes
    // here.
    run.state_ = Run::State::done;
}

void ChartProjector::gather(Run& run, Points& scratch)
{
    if (!run.toGather_) return;
    for (Part& part : run.parts) {
        // Scratch must hold this feature's points alone afterwards, as its whole size becomes the
        // part's count.
        part.shape = S57_object::gatherGeometry(part.feature.GetGeometry(), scratch);
        part.first = static_cast<std::uint32_t>(run.read.size());
        part.count = static_cast<std::uint32_t>(scratch.size());
        part.firstRing = static_cast<std::uint32_t>(run.read.ringEnds.size());
        part.rings = static_cast<std::uint32_t>(scratch.ringEnds.size());
        run.read.x.insert(run.read.x.end(), scratch.x.begin(), scratch.x.end());
        run.read.y.insert(run.read.y.end(), scratch.y.begin(), scratch.y.end());
        run.read.z.insert(run.read.z.end(), scratch.z.begin(), scratch.z.end());
        run.read.ringEnds.insert(run.read.ringEnds.end(), scratch.ringEnds.begin(), scratch.ringEnds.end());
    }
}

void ChartProjector::project(Run& run, const kyrx::ogr::CoordinateTransformation& through)
{
    // Works on a copy, so that the points as read remain for features to convert themselves if
    // this fails.
    run.projected_.x.assign(run.read.x.begin(), run.read.x.end());
    run.projected_.y.assign(run.read.y.begin(), run.read.y.end());
    run.projected_.z.assign(run.read.z.begin(), run.read.z.end());
    const int n = static_cast<int>(run.points());
    run.converted_ = through.TransformQuietly(n, run.projected_.x.data(), run.projected_.y.data(), run.projected_.z.data());
}

void ChartProjector::work()
{
    // The copy this thread projects with is made here and goes here, so
    // that it lives and ends with this thread's own PROJ context.
    kyrx::ogr::CoordinateTransformation copy;
    unsigned serial = 0;
    Points scratch;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
        // Ending alone does not stop the loop: runs still queued are worked off first, so the
        // destructor waits for them.
        if (waiting_.empty()) break;
        Run* run = waiting_.front();
        waiting_.pop_front();
        run->state_ = Run::State::working;
        lock.unlock();
        gather(*run, scratch);
        if (run->transformation && run->points() != 0) {
            // Comparing numbers avoids a clone for each run; successive runs through one
            // transformation share the copy.
            if (run->serial_ != serial) {
                copy = run->prototype_.clone();
                serial = run->serial_;
            }
            project(*run, copy);
        }
        lock.lock();
        run->state_ = Run::State::done;
        changed_.notify_all();
    }
    lock.unlock();
    copy = kyrx::ogr::CoordinateTransformation();
}
