#pragma once
// Copying one open file's whole contents over another's, the step in-place saves, their
// backups and restores are made of.

#include "core/safe_save/content_digest.h"

/// Makes the file open at `to` hold exactly the bytes of the file open at `from`, both from
/// their start, and syncs it; `digest`, when given, receives the digest of the bytes
/// copied. 0, or the errno value of the failure.
int dCopyContents(int from, int to, dContentDigest* digest = nullptr);
