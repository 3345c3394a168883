#pragma once

// Qt keeps its runtime files where XDG_RUNTIME_DIR says, and complains on
// every start when it is not set, as under su or in a container. Without
// it, the process gets a folder of the user's own in the temporary folder,
// private to them. Call before Qt starts.
void ProvideRuntimeFolder();
