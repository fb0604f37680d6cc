// Open BMP file and Save as BMP.

#include "image/image_program.h"
#include "image/image_strings.h"
#include "platform/dib/bmp_file.h"

namespace vk::image {

bool ImageProgram::OpenBmpFile() {
    const std::optional<ChosenFile> chosen = m_messages.ChooseFile(kBitmapFilter, false);
    if (!chosen) {
        return false;
    }
    if (!PromptToSave(IDS_SAVE_BEFORE_CONTINUING)) {
        return false;
    }
    auto picture = dib::ReadBmpFile(chosen->path);
    if (!picture) {
        // The picture services' own message; the program adds none.
        if (picture.error() == dib::BmpError::OutOfMemory) {
            m_messages.ShowOutOfMemory();
        } else {
            m_ui.MessageBox(dib::BmpErrorText(picture.error()), kImageTitle, Buttons::Ok, Icon::Exclamation);
        }
        return false;
    }
    return InstallPicture(std::move(*picture), chosen->title);
}

bool ImageProgram::SaveAsBmp() {
    if (!m_store.altered.present()) {
        return false;
    }
    const std::optional<ChosenFile> chosen = m_messages.ChooseFile(kBitmapFilter, true);
    if (!chosen) {
        return false;
    }
    Status<dib::BmpError> written = Done{};
    {
        WaitCursor wait(m_ui);
        written = dib::WriteBmpFile(*m_store.altered.dib, chosen->path);
    }
    if (!written) {
        m_ui.MessageBox(dib::BmpErrorText(written.error()), kImageTitle, Buttons::Ok, Icon::Exclamation);
        return false;
    }
    m_store.altered_saved = true;
    return true;
}

} // namespace vk::image
