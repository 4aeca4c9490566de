// Printer bytes to host files and devices, and the printer's answers for host failures.
#include "host/printer_sinks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon {
namespace {

using testing::ScratchDirectory;

PrinterStatus WriteText(HostPrinterSink& sink, const std::string& text) {
    for (char c : text) {
        const PrinterStatus status = sink.Write(static_cast<uint8_t>(c));
        if (status != PrinterStatus::Ok) {
            return status;
        }
    }
    return PrinterStatus::Ok;
}

TEST(HostPrinterSink, AFileIsCreatedOrAppendedTo) {
    ScratchDirectory scratch;
    scratch.Write("kept.prn", "before\n");
    {
        HostPrinterSink kept((scratch / "kept.prn").string());
        HostPrinterSink created((scratch / "new.prn").string());
        EXPECT_EQ(WriteText(kept, "after\f"), PrinterStatus::Ok);
        EXPECT_EQ(WriteText(created, "\x1b@"), PrinterStatus::Ok);
        // Unbuffered: each byte is in the file as soon as the port hands it over.
        EXPECT_EQ(scratch.Read("kept.prn"), "before\nafter\f");
    }
    EXPECT_EQ(scratch.Read("new.prn"), "\x1b@");
}

TEST(HostPrinterSink, AFailedOpenIsNotReadyAndARetryReachesThePrinterOnceItIsThere) {
    ScratchDirectory scratch;
    HostPrinterSink sink((scratch / "spool" / "lpt1").string());
    EXPECT_EQ(sink.Write('A'), PrinterStatus::NotReady);
    scratch.MakeDirectories("spool");
    EXPECT_EQ(sink.Write('B'), PrinterStatus::Ok);
    EXPECT_EQ(scratch.Read("spool/lpt1"), "B");

    HostPrinterSink directory(scratch.Path().string());
    EXPECT_EQ(directory.Write('A'), PrinterStatus::NotReady);
}

TEST(HostPrinterSink, AFullDeviceIsOutOfPaper) {
    HostPrinterSink sink("/dev/full");
    EXPECT_EQ(sink.Write('A'), PrinterStatus::OutOfPaper);
}

TEST(HostPrinterSink, ADeviceNobodyServesIsNotReadyInsteadOfHanging) {
    ScratchDirectory scratch;
    const std::string fifo = (scratch / "lpt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    HostPrinterSink sink(fifo, std::chrono::milliseconds(10));
    EXPECT_EQ(sink.Write('A'), PrinterStatus::NotReady);  // no reader: the open fails at once

    // A reader that takes nothing: once the pipe is full the printer is not ready.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PrinterStatus status = PrinterStatus::Ok;
    for (int i = 0; i < (1 << 20) && status == PrinterStatus::Ok; ++i) {
        status = sink.Write('A');
    }
    EXPECT_EQ(status, PrinterStatus::NotReady);
    close(reader);
}

TEST(HostPrinterSink, WriteErrorsBecomeThePrintersAnswers) {
    EXPECT_EQ(PrinterStatusForError(ENOSPC), PrinterStatus::OutOfPaper);
    EXPECT_EQ(PrinterStatusForError(EAGAIN), PrinterStatus::NotReady);
    EXPECT_EQ(PrinterStatusForError(EIO), PrinterStatus::Error);
    EXPECT_EQ(PrinterStatusForError(EPIPE), PrinterStatus::Error);
}

}  // namespace
}  // namespace kestrelon
