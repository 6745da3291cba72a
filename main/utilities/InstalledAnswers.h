#ifndef KYRX_UTILITIES_INSTALLEDANSWERS_H
#define KYRX_UTILITIES_INSTALLEDANSWERS_H

/// The base of an interface that a lower layer owns and an upper layer
/// answers: Answers derives from InstalledAnswers<Answers>, and its own
/// members are the defaults that hold until an upper layer installs an
/// instance of its own. The installed instance stays its installer's: it
/// is never deleted here.
template <class Answers>
class InstalledAnswers {
public:
    /// The installed answers, or the defaults when none are installed.
    static Answers& installed()
    {
        static Answers defaults;
        return current() ? *current() : defaults;
    }
    /// Installs the answers (the defaults again when null).
    static void install(Answers* answers) { current() = answers; }

private:
    static Answers*& current()
    {
        static Answers* answers = nullptr;
        return answers;
    }
};

#endif
