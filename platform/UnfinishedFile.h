#pragma once

/** Brings a file whose writing stopped part way (a full disk, a file-size
    limit, an I/O error) to one its readers take as holding what was written.

    Each takes the file open for reading and writing, and only writes within
    its length or shortens it, never lengthens it: whatever stopped the
    writing (a full disk, a size limit) would stop that too, while a write
    over bytes the file already holds is not stopped by a size limit and
    needs no new room on the disk. A file that holds nothing a reader could
    take (not a frame, not an event) says so, as it is no file to keep; one
    not of its kind is not ended (errno EINVAL).
*/
struct UnfinishedFile
{
    enum class Outcome
    {
        ended, ///< it reads as holding what was written
        holdsNothing, ///< not a frame or event a reader could take (cut short, not worth keeping)
        notEnded ///< a read or a write failed (errno says why), or not of its kind
    };

    /** How the files of one kind are ended. */
    struct Kind
    {
        Outcome (*end) (int fd);
        /** Whether a file written whole is ended too, as its writer may
            leave a header that does not say what it holds. */
        bool wholeFiles;
    };

    /** WAV files, whole ones too: JUCE's writer turns to RF64 only once its
        samples alone pass 4 GiB and writes the RIFF length in 32 bits, so
        samples that end less than a header's length under 4 GiB got a RIFF
        length that wrapped. */
    static const Kind wav;
    /** MIDI files, as JUCE writes a whole one right. */
    static const Kind midi;

    /** A RIFF WAV file, as WAV writers start it (the header's lengths those
        of an empty file or of an earlier flush): the RIFF and data lengths
        become those of the whole sample frames the file holds, and what
        follows the last whole frame (a part of a frame) is cut off. Past
        what RIFF lengths can say (4 GiB), the header becomes an RF64 one in
        the room its writer kept for that (a "JUNK" chunk before the format).
        It holds nothing when not one whole frame was written. */
    static Outcome endWav (int fd);

    /** A standard MIDI file: its tracks written whole are kept, and the track
        it stopped in ends at its last whole event, followed by an
        end-of-track event (cut back by an event or two where the file has no
        room left for one); its length and the header's count of tracks are
        set to what the file then holds, and what followed is cut off. It
        holds nothing when no track kept holds an event (end-of-track events
        aside). */
    static Outcome endMidi (int fd);
};
