// SPDX-License-Identifier: GPL-3.0-or-later
#include "TransmitSender.h"

namespace scope {

TransmitSender::TransmitSender(std::shared_ptr<platform::UdpSocket> udp, platform::GatewayAddress address)
    : socket(std::move(udp)), gateway(address), thread([this] { Run(); })
{
}

TransmitSender::~TransmitSender()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void TransmitSender::Set(int row, int channel, const protocol::TCanFrame &record, std::chrono::milliseconds period)
{
    {
        std::lock_guard lock(mutex);
        Job &job = jobs[row];
        const bool restart = !job.running || job.period != period;
        job.channel = channel;
        job.record = record;
        job.period = period;
        if (restart)
            // The first frame goes now, the next a period later.
            job.schedule = traffic::PaceSchedule(traffic::PaceSchedule::Clock::now() - period, period);
        job.running = true;
    }
    changed.notify_all();
}

void TransmitSender::Stop(int row)
{
    std::lock_guard lock(mutex);
    if (const auto found = jobs.find(row); found != jobs.end())
        found->second.running = false;
}

std::uint64_t TransmitSender::Sent(int row) const
{
    std::lock_guard lock(mutex);
    const auto found = jobs.find(row);
    return found == jobs.end() ? 0 : found->second.sent;
}

void TransmitSender::Run()
{
    std::unique_lock lock(mutex);
    while (!stopping) {
        Job *next = nullptr;
        for (auto &[row, job] : jobs)
            if (job.running && (!next || job.schedule.Deadline() < next->schedule.Deadline()))
                next = &job;
        if (!next) {
            changed.wait(lock);
            continue;
        }
        // A row set, stopped or added meanwhile is looked at anew.
        if (changed.wait_until(lock, next->schedule.Deadline()) != std::cv_status::timeout
            && traffic::PaceSchedule::Clock::now() < next->schedule.Deadline())
            continue;
        const protocol::TCanFrame record = next->record;
        const platform::SocketAddress to = gateway.Channel(next->channel);
        next->schedule.Advance(traffic::PaceSchedule::Clock::now());
        lock.unlock();
        const bool sent = socket->SendTo(record.data(), record.size(), to);
        lock.lock();
        // The row may have been stopped while it sent; its count stays.
        if (sent)
            ++next->sent;
    }
}

} // namespace scope
