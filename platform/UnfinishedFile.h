#pragma once

/** Brings a file whose writing stopped part way (a full disk, a file-size
    limit, an I/O error) to one its readers take as holding what was written.

    Each takes the file open for reading and writing, and only writes within
    its length or shortens it, never lengthens it: whatever stopped the
    writing (a full disk, a size limit) would stop that too, while a write
    over bytes the file already holds is not stopped by a size limit and
    needs no new room on the disk. It returns whether the file now reads as
    it says; a file it cannot make sense of (too short to hold its own
    header, not of its kind) is left as it is.
*/
struct UnfinishedFile
{
    /** A RIFF WAV file, as WAV writers start it (the header's lengths those
        of an empty file or of an earlier flush): the RIFF and data lengths
        become those of the whole sample frames the file holds, and what
        follows the last whole frame (a part of a frame) is cut off. Past
        what RIFF lengths can say (4 GiB), the header becomes an RF64 one in
        the room its writer kept for that (a "JUNK" chunk before the format). */
    static bool endWav (int fd);

    /** A standard MIDI file: its tracks written whole are kept, and the track
        it stopped in ends at its last whole event, followed by an
        end-of-track event (cut back by an event or two where the file has no
        room left for one); its length and the header's count of tracks are
        set to what the file then holds, and what followed is cut off. */
    static bool endMidi (int fd);
};
