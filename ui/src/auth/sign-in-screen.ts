// The sign-in screen, loaded by its route on the first visit.
export { SignInPage } from './sign-in-page';
