/*
 * The constructor starts the thread running the loop, with the loop as its dispatcher; the
 * destructor quits the loop and joins the thread.
 */
#include "web_server/ServerThread.h"

#include "web_server/LoopEventDispatcher.h"

namespace web {

ServerThread::ServerThread()
    : thread_(QThread::create([this] { loop_.run(); }))
{
    thread_->setEventDispatcher(new LoopEventDispatcher(loop_));
    thread_->start();
}

ServerThread::~ServerThread()
{
    loop_.quit();
    thread_->wait();
    delete thread_;
}

}  // namespace web
