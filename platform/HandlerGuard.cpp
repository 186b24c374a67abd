// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandlerGuard.h"

#include "ProtocolError.h"
#include "MessageBoxes.h"

namespace platform {

void RunGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const protocol::Error &e) {
        ShowErrorBox(e.Message);
    } catch (const std::exception &e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
}

} // namespace platform
