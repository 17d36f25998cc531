import '@mantine/core/styles.css';
import { MantineProvider, Center, Image } from '@mantine/core';

/** The page until the frame and its routes land: the product's mark on a plain background. */
export function App() {
  return (
    <MantineProvider defaultColorScheme="dark">
      <Center h="100vh">
        <Image src="/logos/halvern-white.svg" h={36} w="auto" alt="Halvern" />
      </Center>
    </MantineProvider>
  );
}
