// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sender.h"

#include "PaceSchedule.h"
#include "ThreadPriority.h"
#include "TrafficQueue.h"

#include <algorithm>
#include <pthread.h>

namespace tester {
namespace {

// Sends count copies of frame, or one empty datagram when count is 0 (a
// total of 0 sends one). False when the system refused a datagram; went is
// then the number of frames that went out before it.
bool SendCopies(platform::UdpSocket &socket, const protocol::TCanFrame &frame, std::uint32_t count,
                const platform::SocketAddress &to, std::uint32_t &went)
{
    if (count == 0) {
        went = 0;
        return socket.SendTo(frame.data(), 0, to);
    }
    went = std::uint32_t(socket.SendMany(frame.data(), protocol::FrameSize, 0, count, to));
    return went == count;
}

} // namespace

Sender::Sender(SendJob job, std::shared_ptr<TrafficQueue> queue)
    : thread([this, job = std::move(job), queue = std::move(queue)] { Run(job, *queue); })
{
}

Sender::~Sender()
{
    Stop();
    thread.join();
}

void Sender::Stop() { waiter.Stop(); }

void Sender::Run(const SendJob &job, TrafficQueue &queue)
{
    pthread_setname_np(pthread_self(), "sender");
    // A paced run sleeps between sends and must wake on time; a run without
    // pause keeps its own priority so that it cannot starve the window.
    if (job.interval != 0)
        platform::RaiseThreadPriority();
    platform::UdpSocket &socket = *job.connection->TesterSocket;
    const platform::SocketAddress &to = job.connection->ChannelAddress(job.channel);
    const auto interval = std::chrono::milliseconds(job.interval);
    const auto awake = traffic::AwakeStretch(interval);
    traffic::PaceSchedule schedule(std::chrono::steady_clock::now(), interval);
    // A run without pause hands the system a batch of frames per call, which
    // costs it far less than one call each; a stop then ends it within a batch.
    const std::uint32_t perSend = job.interval != 0 ? 1 : platform::UdpSocket::SendBatch;
    std::uint32_t sent = 0;
    for (;;) {
        if (job.interval != 0) {
            waiter.WaitUntil(schedule.Deadline(), awake);
            schedule.Advance(std::chrono::steady_clock::now());
        }
        if (waiter.Stopped() || socket.IsReleased())
            return;
        const std::uint32_t count = std::min(job.total - sent, perSend);
        std::uint32_t went = 0;
        const bool ok = SendCopies(socket, job.frame, count, to, went);
        sent += went;
        const bool complete = ok && sent >= job.total;
        // What went out before a refusal is counted and listed like any other.
        if (went != 0 || complete)
            queue.PushSent(job.channel, job.run, job.frame, went, complete);
        if (!ok) {
            queue.PushSendFailed(job.channel, job.run);
            return;
        }
        if (complete)
            return;
    }
}

} // namespace tester
