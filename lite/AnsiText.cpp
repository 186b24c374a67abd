// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnsiText.h"

#include <cerrno>
#include <iconv.h>

namespace lite {
namespace {

// Length of the UTF-8 sequence that starts with lead.
int SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

class Converter {
public:
    Converter() : handle(::iconv_open("CP936", "UTF-8")) {}
    ~Converter()
    {
        if (handle != iconv_t(-1))
            ::iconv_close(handle);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    QByteArray Convert(const QByteArray &utf8) const
    {
        // Two bytes per character at most, never more than the UTF-8 form.
        QByteArray out(utf8.size(), Qt::Uninitialized);
        char *in = const_cast<char *>(utf8.constData());
        std::size_t inLeft = std::size_t(utf8.size());
        char *to = out.data();
        std::size_t outLeft = std::size_t(out.size());
        while (inLeft > 0) {
            if (::iconv(handle, &in, &inLeft, &to, &outLeft) != std::size_t(-1))
                break;
            if (errno != EILSEQ)
                break;
            const std::size_t skipped =
                std::min<std::size_t>(SequenceLength(static_cast<unsigned char>(*in)), inLeft);
            in += skipped;
            inLeft -= skipped;
            *to++ = '?';
            --outLeft;
        }
        out.truncate(to - out.data());
        return out;
    }

private:
    iconv_t handle;
};

} // namespace

QByteArray ToAnsiCodePage(const QString &text)
{
    // An iconv descriptor keeps state, so each thread has its own.
    thread_local const Converter converter;
    return converter.Convert(text.toUtf8());
}

} // namespace lite
