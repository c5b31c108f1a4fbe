#pragma once
// The Linux host: a GTK 3 window holding a WebKitGTK 4.1 web view. The page comes from the
// "lexiwell:" scheme, which only this process answers: assets and the bridge's requests
// (POST bodies included), so the user interface is the same code as in browser mode.

#include "shell/host.h"

namespace shell {

class DesktopHost : public Host {
public:
    HostResult run(Bridge& bridge, const std::filesystem::path& data_dir) override;
};

}  // namespace shell
