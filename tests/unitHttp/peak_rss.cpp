// Runs PROGRAM ARGS... as its child and, once it has ended, writes the
// child's peak resident size in kilobytes to OUTFILE. Started from a small
// process of its own, the figure is the program's alone: a child forked
// straight from a large test process counts that process's pages as well.
// Its exit status is the child's (128 + the signal when one ended it).
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_rss OUTFILE PROGRAM [ARGS...]\n");
        return 64;
    }
    const pid_t pid = fork();
    if (pid < 0)
        return 70;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 70;
    if (FILE *f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld\n", usage.ru_maxrss);
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
