#pragma once

// Registers the sequence editor in the project window's Sequence slot.
void QBTSequenceRegisterPanes();
